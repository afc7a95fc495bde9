#include "ui/window_font.h"

#include "toolkit/song_face.h"

QFont WindowFont() {
    return SongFace(12);
}
