// PictureLoader.h - loads a picture file for the window's preview, decoder by extension.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// Loads the picture file at `path` (bytes exactly as the file system has them). The
// extension (the text after the last "." of the file name, any case) chooses the decoder:
//   jpg jpeg jpe jfif   libjpeg; 3-component files as RGB, 4-component ones as the
//                       inverted Adobe CMYK form that the PDF export places, grey ones as grey
//   png bmp             Qt's own decoders
// With a non-empty `fitSize` the picture may be decoded or reduced to a size that still
// covers twice `fitSize` at its own aspect ratio; an empty `fitSize` keeps the full size.
// Throws EPlatformError, the file closed again, with:
//   "Unknown picture file extension (.<ext>)"   any other extension, or none (empty <ext>);
//                                               the file is not opened
//   "Cannot open file \"<path>\". <reason>"     the file cannot be opened or is a folder;
//                                               <reason> is the system's description
//   "JPEG error #<n>"                           libjpeg rejected the data with error n
//   "Stream read error"                         reading failed after the file was opened
//   "Picture file \"<path>\" is not a valid <KIND> image"   Qt's decoder refused the data
QImage LoadPicture(const QByteArray& path, QSize fitSize = {});
