// Compiled with what one layer's code sees (its library's include root): a header of its own
// layer must be there, and the headers of the higher layers given must not. A layer built on
// Qt Core alone must not see Qt Widgets either.
#if !__has_include(OWN_HEADER)
#error "the layer does not see its own headers"
#endif
#ifdef HIGHER_HEADER_1
#if __has_include(HIGHER_HEADER_1)
#error "the layer sees a header of a higher layer"
#endif
#endif
#ifdef HIGHER_HEADER_2
#if __has_include(HIGHER_HEADER_2)
#error "the layer sees a header of a higher layer"
#endif
#endif
#ifdef HIGHER_HEADER_3
#if __has_include(HIGHER_HEADER_3)
#error "the layer sees a header of a higher layer"
#endif
#endif
#ifdef HIGHER_HEADER_4
#if __has_include(HIGHER_HEADER_4)
#error "the layer sees a header of a higher layer"
#endif
#endif
#ifdef HIGHER_HEADER_5
#if __has_include(HIGHER_HEADER_5)
#error "the layer sees a header of a higher layer"
#endif
#endif
#ifdef HIGHER_HEADER_6
#if __has_include(HIGHER_HEADER_6)
#error "the layer sees a header of a higher layer"
#endif
#endif
#ifdef WITHOUT_WIDGETS
#if __has_include(<QWidget>)
#error "the layer sees Qt Widgets"
#endif
#endif
