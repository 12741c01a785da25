#include "platform/qt/DialogFonts.h"

#include <QStringList>

namespace qtui {

QFont DialogFont(ui::FontId id) {
    QFont font;
    switch (id) {
        case ui::FontId::Dialog:
            // 8 points on a 96-dpi screen.
            font.setFamilies(
                {"MS Sans Serif", "Microsoft Sans Serif", "DejaVu Sans", "Sans Serif"});
            font.setPixelSize(11);
            return font;
        case ui::FontId::Small:
            font.setPixelSize(10);
            break;
        case ui::FontId::Medium:
            font.setPixelSize(12);
            break;
        case ui::FontId::Large:
            font.setPixelSize(14);
            break;
    }
    font.setFamilies({"Tahoma", "DejaVu Sans", "Sans Serif"});
    font.setWeight(QFont::Medium);  // 500
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace qtui
