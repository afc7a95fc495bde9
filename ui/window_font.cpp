#include "ui/window_font.h"

#include "toolkit/widgets/song_face.h"

QFont WindowFont() {
    return SongFace(12);
}
