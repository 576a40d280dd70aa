// Pictures kept by the drawing interop assembly's images (images.cpp).
#ifndef KORVEX_TESTBED_MANAGED_IMAGES_HPP
#define KORVEX_TESTBED_MANAGED_IMAGES_HPP

namespace tbimg {

// Decodes the picture of a stream argument (a VariantArg) into the image
// `self`; false, keeping nothing, when the stream failed or holds no
// picture (the error pending or reported).
bool read_picture(const void* stream, void* self);

}  // namespace tbimg

#endif
