// The program's entry: the main dialog in the real window. Usage: rezo77 [FILE]
#include <cstdio>
#include <string>

#include "app/ControlIds.h"
#include "app/MainDialog.h"
#include "app/MainDialogTemplate.h"
#include "app/ProcessGlobals.h"
#include "audio/DeckPlayer.h"
#include "platform/qt/QtFrontEnd.h"
#include "platform/ui/Dialog.h"

namespace {

// Everything after the program name, the arguments joined by single spaces.
std::string JoinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

int Run(int argc, char** argv) {
    commandLine = JoinArguments(argc, argv);
    if (!qtui::QtFrontEnd::DisplayAvailable()) {
        std::fprintf(stderr,
                     "rezo77: needs a graphical display (set DISPLAY or WAYLAND_DISPLAY)\n");
        return 1;
    }
    qtui::QtFrontEnd frontEnd(argc, argv);
    ui::Dialog dialog(MainDialogTemplate());
    frontEnd.attach(dialog);
    dialog.setProc(MainDialogProc);
    dialog.create();  // the start-up sequence runs here
    frontEnd.setIcon(IDI_REZO77);
    dialog.show(true);
    frontEnd.show();
    frontEnd.run();  // until quit; the code it carries is not used
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int code = Run(argc, argv);
    deckPlayer.close();
    return code;
}
