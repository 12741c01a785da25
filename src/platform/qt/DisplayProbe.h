#pragma once
// Whether Qt can open a display here, found out without letting Qt try (a failed attempt
// aborts the process). UI thread, before the application object exists.
namespace qtui {

// True when QT_QPA_PLATFORM names a platform that needs no display server (offscreen,
// minimal, vnc, ...), or when an X server (DISPLAY) or a Wayland compositor (WAYLAND_DISPLAY)
// answers and Qt has the platform plugin for it.
bool DisplayReachable();

}  // namespace qtui
