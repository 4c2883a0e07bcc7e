// jpeg2pdf.cpp - placeholder while the writer lands.
#include "jpeg2pdf.h"

bool ReadJpegFrameInfo(const std::string&, int32_t&, int32_t&, bool&) { return false; }
int32_t CreatePdfFromImages(std::span<const std::string>, const std::string&) { return -1; }
