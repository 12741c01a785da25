#pragma once
// A request to close the program that may arrive at any moment: SIGINT (Ctrl+C in a
// terminal), SIGTERM (a session manager at logout, a polite kill), SIGHUP (the terminal went
// away), or the close box while a load runs. Long work on the UI thread (a load) looks at
// CloseRequested() between its steps and gives up; the window's loop watches
// CloseSignalDescriptor() and turns a signal into its close request.
namespace sys {

// Installs the handlers of SIGINT, SIGTERM and SIGHUP: from now on they note a close request
// instead of ending the process. Call first thing in main, before any library can install
// handlers of its own (a library that looks finds ours and keeps its hands off). Once.
void InstallCloseSignals();

// A close has been requested (by a signal, or by RequestClose). Any thread.
bool CloseRequested();

// Notes a close request from the program itself (the close box during a load). UI thread.
void RequestClose();

// Forgets every request (tests). UI thread.
void ClearCloseRequest();

// A descriptor that turns readable when a signal arrived; -1 before InstallCloseSignals.
int CloseSignalDescriptor();

// Reads away what the signals wrote; true when any signal arrived since the last call.
bool TakeCloseSignals();

}  // namespace sys
