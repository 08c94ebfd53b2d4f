// The image lines' one setting: which JPEGs get a line and which frame header gives its size.
#ifndef TENVO_IMAGE_IMAGE_SETTINGS_H_
#define TENVO_IMAGE_IMAGE_SETTINGS_H_

namespace tenvo {

// Off (the built-in): only a JFIF JPEG (start of image, then a JFIF APP0 segment) gets the
// JPEG line, its size from a baseline frame header (C0). On ("ImageLines=all"): an Exif or
// Adobe JPEG (start of image, then APP1 or APP14) gets it too, and every kind of frame header
// gives the size: baseline, extended, progressive and lossless, Huffman or arithmetic (C0 to
// C3, C5 to C7, C9 to CB, CD to CF).
void SetEveryJpeg(bool on);
bool EveryJpeg();

}  // namespace tenvo

#endif  // TENVO_IMAGE_IMAGE_SETTINGS_H_
