#include "platform/qt/DialogFonts.h"

#include <QFontMetrics>
#include <QStringList>

namespace qtui {

int PixelSizeForCell(QFont font, int cellHeight) {
    for (int size = cellHeight; size > 1; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= cellHeight) return size;
    }
    return 1;
}

QFont DialogFont(ui::FontId id) {
    QFont font;
    int cell = 0;
    switch (id) {
        case ui::FontId::Dialog:
            // 8 points on a 96-dpi screen.
            font.setFamilies(
                {"MS Sans Serif", "Microsoft Sans Serif", "DejaVu Sans", "Sans Serif"});
            font.setPixelSize(11);
            return font;
        case ui::FontId::Small:
            cell = 10;
            break;
        case ui::FontId::Medium:
            cell = 12;
            break;
        case ui::FontId::Large:
            cell = 14;
            break;
    }
    font.setFamilies({"Tahoma", "DejaVu Sans", "Sans Serif"});
    font.setWeight(QFont::Medium);  // 500
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setStyleStrategy(QFont::PreferAntialias);
    // The heights are cell heights, as the dialog asks for them, not the size of the em.
    font.setPixelSize(PixelSizeForCell(font, cell));
    return font;
}

}  // namespace qtui
