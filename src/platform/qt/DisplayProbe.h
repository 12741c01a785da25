#pragma once
// Whether Qt can open a display here, found out without letting Qt try (a failed attempt
// aborts the process). UI thread, before the application object exists.
namespace qtui {

// True when QT_QPA_PLATFORM names a platform that needs no display server (offscreen,
// minimal, vnc, ...), or when an X server (DISPLAY) or a Wayland compositor (WAYLAND_DISPLAY)
// answers and Qt has the platform plugin for it.
// An X connection that answered stays open until ReleaseDisplayProbe: an X server with no
// client left resets itself and refuses connections meanwhile, so closing the probe's own
// connection could make Qt's connection right after it fail.
bool DisplayReachable();

// Closes the probe's connection; call once Qt has its own.
void ReleaseDisplayProbe();

}  // namespace qtui
