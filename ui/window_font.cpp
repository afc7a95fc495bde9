#include "ui/window_font.h"

#include "toolkit/widgets/song_font.h"

QFont WindowFont() {
    return SongFont(12);
}
