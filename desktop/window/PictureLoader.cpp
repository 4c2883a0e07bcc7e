// PictureLoader.cpp - loads a picture file for the window's preview, decoder by extension.
#include "window/PictureLoader.h"

#include "FileIo.h"
#include "app/PlatformError.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// jpeglib.h expects FILE and size_t to be declared before it.
#include <jpeglib.h>
// jerror.h after jpeglib.h gives the message codes as an enum.
#include <jerror.h>

namespace {

constexpr unsigned JpegScaleDenominator = 8;
// The most memory one preview may need; Qt's decoders are given the same limit (their own
// default differs between Qt versions).
constexpr uint64_t MaxDecodeBytes = uint64_t(256) << 20;

// Local functions and types.
enum class TDecoder { Jpeg, Png, Bmp };
using TClock = std::chrono::steady_clock;

// A decode's budget as it runs: the scans it may read and the moment it must have ended by.
struct TDecodeLimits {
    int maxScans = 0; // 0: any number
    std::optional<TClock::time_point> deadline;
    bool OutOfTime() const { return deadline && TClock::now() >= *deadline; }
    bool OverScans(int scans) const { return maxScans > 0 && scans > maxScans; }
};
struct TFileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using TStdioFile = std::unique_ptr<FILE, TFileCloser>;

QByteArray FileExtension(const QByteArray& path);
bool FindDecoder(const QByteArray& extension, TDecoder& decoder);
TStdioFile OpenPicture(const QByteArray& path);
QImage DecodeJpeg(FILE* file, QSize fitSize, const std::function<bool()>& stopRequested,
                  const TDecodeLimits& limits);
QImage DecodeWithQt(FILE* file, const QByteArray& path, const char* format,
                    const std::function<bool()>& stopRequested, const TDecodeLimits& limits);
QImage Reduce(const QImage& image, QSize fitSize);

// The extensions each decoder serves, compared without regard to case.
struct TDecoderName {
    const char* extension;
    TDecoder decoder;
};
constexpr std::array<TDecoderName, 6> DecoderNames{{{"jpg", TDecoder::Jpeg},
                                                    {"jpeg", TDecoder::Jpeg},
                                                    {"jpe", TDecoder::Jpeg},
                                                    {"jfif", TDecoder::Jpeg},
                                                    {"png", TDecoder::Png},
                                                    {"bmp", TDecoder::Bmp}}};

// The extension of the last path component, without its dot; empty when it has none.
QByteArray FileExtension(const QByteArray& path) {
    const qsizetype nameStart = path.lastIndexOf('/') + 1;
    const qsizetype dot = path.lastIndexOf('.');
    if (dot < nameStart) {
        return {};
    }
    return path.mid(dot + 1);
}

bool FindDecoder(const QByteArray& extension, TDecoder& decoder) {
    for (const TDecoderName& name : DecoderNames) {
        if (extension.compare(name.extension, Qt::CaseInsensitive) == 0) {
            decoder = name.decoder;
            return true;
        }
    }
    return false;
}

// The system's English description of an error number, without trailing full stops or
// blanks.
QString SystemErrorText(int errorNumber) {
    const char* text = strerrordesc_np(errorNumber);
    QString description = QString::fromUtf8(text != nullptr ? text : "Unknown error");
    while (!description.isEmpty() && (description.back() == u'.' || description.back() == u' ')) {
        description.chop(1);
    }
    return description;
}

[[noreturn]] void ThrowCannotOpen(const QByteArray& path, int errorNumber) {
    const QString message =
        QCoreApplication::translate("TPictureLoader", "Cannot open file \"%1\". %2")
            .arg(QFile::decodeName(path), SystemErrorText(errorNumber));
    throw EPlatformError(message.toStdString());
}

// Opens the file for reading through the core's file layer, as every file is opened for
// reading: only a regular file, without blocking, refused while another run writes it;
// errno tells why a file was refused ("Is a directory", "No such device or address" for a
// FIFO, device or socket).
TStdioFile OpenPicture(const QByteArray& path) {
    TFileLayer& files = PosixFileLayer();
    TFileStatus status;
    const int fd = files.OpenForReading(path.toStdString(), status);
    if (fd < 0) {
        ThrowCannotOpen(path, errno);
    }
    TStdioFile file(fdopen(fd, "rb"));
    if (!file) {
        const int error = errno;
        (void)files.Close(fd);
        ThrowCannotOpen(path, error);
    }
    return file;
}

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back
// to the decoder's setjmp. Warnings and trace messages are ignored, so a truncated file
// still shows what could be decoded.
struct TJpegErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<TJpegErrorManager*>(info->err)->jump, 1);
}

void JpegEmitMessage(j_common_ptr /*info*/, int /*level*/) {}
void JpegOutputMessage(j_common_ptr /*info*/) {}

// libjpeg calls its progress monitor often during a decode: per row of blocks of every
// scan while jpeg_start_decompress reads a progressive file's scans (and once as each scan
// begins), and per row after. A stop asked for there, or a decode over its budget, ends the
// decode at once, through the error exit. The scans are counted as TurboJPEG's own scan
// limit counts them: the number of the scan being read.
struct TJpegProgress {
    jpeg_progress_mgr manager;
    const std::function<bool()>* stopRequested = nullptr;
    const TDecodeLimits* limits = nullptr;
    bool stopped = false;
    bool tooCostly = false;
};

void JpegProgressMonitor(j_common_ptr info) {
    auto* progress = reinterpret_cast<TJpegProgress*>(info->progress);
    if (*progress->stopRequested && (*progress->stopRequested)()) {
        progress->stopped = true;
        info->err->error_exit(info);
    }
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (progress->limits->OverScans(decompress->input_scan_number) ||
        progress->limits->OutOfTime()) {
        progress->tooCostly = true;
        info->err->error_exit(info);
    }
}

// Everything the JPEG decoder touches lives here, on the heap, so that a jump back to
// setjmp skips no C++ object that needs destroying.
struct TJpegDecode {
    jpeg_decompress_struct info{};
    TJpegErrorManager error{};
    TJpegProgress progress{};
    QImage image;
    std::vector<JSAMPLE> cmykRow;
    bool created = false;
    ~TJpegDecode() {
        if (created) {
            jpeg_destroy_decompress(&info);
        }
    }
};

// The smallest libjpeg scale M/8 (M = 1 to 8) whose result still covers twice the area in
// which the picture will be drawn: the picture is decoded no larger than needed, and
// Reduce brings it to exactly twice that area. An 800 x 600 picture drawn in 80 x 63 is
// drawn at 1/10, needs 1/5, decodes at 2/8 (200 x 150) and is reduced to 160 x 120.
unsigned JpegScaleNumerator(QSize imageSize, QSize fitSize) {
    if (fitSize.isEmpty() || imageSize.isEmpty()) {
        return JpegScaleDenominator;
    }
    const double drawScale = std::min(double(fitSize.width()) / imageSize.width(),
                                      double(fitSize.height()) / imageSize.height());
    unsigned numerator = 1;
    while (numerator < JpegScaleDenominator &&
           double(numerator) < 2.0 * drawScale * JpegScaleDenominator) {
        ++numerator;
    }
    return numerator;
}

// What decoding at the chosen output size needs: the output picture itself, plus the
// whole image's DCT coefficients for a progressive (multi-scan) file, which libjpeg keeps
// at full size whatever the scale.
uint64_t JpegDecodeBytes(const jpeg_decompress_struct& info) {
    const uint64_t pixelBytes = info.out_color_space == JCS_GRAYSCALE ? 1 : 4;
    uint64_t bytes = uint64_t(info.output_width) * info.output_height * pixelBytes;
    if (jpeg_has_multiple_scans(const_cast<jpeg_decompress_struct*>(&info))) {
        for (int c = 0; c < info.num_components; ++c) {
            const jpeg_component_info& component = info.comp_info[c];
            bytes += uint64_t(component.width_in_blocks) * component.height_in_blocks * DCTSIZE2 *
                     sizeof(JCOEF);
        }
    }
    return bytes;
}

// After the header: the output form (RGBX rows for colour, grey rows for grey, and CMYK rows,
// converted by the caller, for 4-component files) and the scale. Refuses, through the
// caller's error manager or as EPlatformError, a decode over the budget: it is refused
// before anything is allocated for it, and libjpeg itself keeps to the budget as well.
void ChooseJpegOutput(jpeg_decompress_struct& info, QSize fitSize) {
    if (info.num_components == 4) {
        info.out_color_space = JCS_CMYK;
    } else if (info.jpeg_color_space == JCS_GRAYSCALE) {
        info.out_color_space = JCS_GRAYSCALE;
    } else {
        info.out_color_space = JCS_EXT_RGBX;
    }
    info.scale_num =
        JpegScaleNumerator(QSize(int(info.image_width), int(info.image_height)), fitSize);
    info.scale_denom = JpegScaleDenominator;
    info.mem->max_memory_to_use = long(MaxDecodeBytes);
    jpeg_calc_output_dimensions(&info);
    if (JpegDecodeBytes(info) > MaxDecodeBytes) {
        throw EPictureTooLarge(info.image_width, info.image_height);
    }
}

// One row of the inverted Adobe CMYK form as RGBX: R = C * K / 255, and so on.
void CmykRowToRgbx(const JSAMPLE* cmyk, uchar* line, JDIMENSION width) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, line += 4) {
        const unsigned k = cmyk[3];
        line[0] = uchar((cmyk[0] * k + 127) / 255);
        line[1] = uchar((cmyk[1] * k + 127) / 255);
        line[2] = uchar((cmyk[2] * k + 127) / 255);
        line[3] = 255;
    }
}

QImage DecodeJpeg(FILE* file, QSize fitSize, const std::function<bool()>& stopRequested,
                  const TDecodeLimits& limits) {
    const auto state = std::make_unique<TJpegDecode>();
    jpeg_decompress_struct& info = state->info;
    info.err = jpeg_std_error(&state->error.manager);
    state->error.manager.error_exit = JpegErrorExit;
    state->error.manager.emit_message = JpegEmitMessage;
    state->error.manager.output_message = JpegOutputMessage;
    if (setjmp(state->error.jump) != 0) {
        if (state->progress.stopped) {
            throw TPictureStale();
        }
        if (state->progress.tooCostly) {
            throw EPictureTooCostly();
        }
        // libjpeg keeps to the budget too: its refusal names the size, not a number.
        if (state->error.manager.msg_code == JERR_OUT_OF_MEMORY && info.image_width > 0) {
            throw EPictureTooLarge(info.image_width, info.image_height);
        }
        throw EPlatformError("JPEG error #" + std::to_string(state->error.manager.msg_code));
    }

    // Header, then the output form and scale.
    jpeg_create_decompress(&info);
    state->created = true;
    state->progress.manager.progress_monitor = JpegProgressMonitor;
    state->progress.stopRequested = &stopRequested;
    state->progress.limits = &limits;
    info.progress = &state->progress.manager;
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    const bool isCmyk = info.num_components == 4;
    ChooseJpegOutput(info, fitSize);
    jpeg_start_decompress(&info);

    state->image = QImage(int(info.output_width), int(info.output_height),
                          info.out_color_space == JCS_GRAYSCALE ? QImage::Format_Grayscale8
                                                                : QImage::Format_RGBX8888);
    if (state->image.isNull()) {
        throw EPlatformError("Out of memory");
    }
    if (isCmyk) {
        state->cmykRow.resize(size_t(info.output_width) * 4);
    }

    // Rows. Deliberate: every 4-component file is read as the inverted Adobe form, the
    // one the PDF export places with an inverting decode array, so R = C * K / 255.
    while (info.output_scanline < info.output_height) {
        if (stopRequested && stopRequested()) {
            throw TPictureStale();
        }
        uchar* line = state->image.scanLine(int(info.output_scanline));
        if (!isCmyk) {
            JSAMPROW row = line;
            jpeg_read_scanlines(&info, &row, 1);
            continue;
        }
        JSAMPROW row = state->cmykRow.data();
        jpeg_read_scanlines(&info, &row, 1);
        CmykRowToRgbx(row, line, info.output_width);
    }
    jpeg_finish_decompress(&info);
    return std::move(state->image);
}

[[noreturn]] void ThrowNotValid(const QByteArray& path, const char* format) {
    const QString message =
        QCoreApplication::translate("TPictureLoader", "Picture file \"%1\" is not a valid %2 image")
            .arg(QFile::decodeName(path), QString::fromLatin1(format));
    throw EPlatformError(message.toStdString());
}

// The file's bytes for Qt's decoder, which reads them as it decodes; a stop asked for, or
// the time allowed passed, makes the next read fail, and the decoder gives up at once.
class TStoppableBuffer final : public QBuffer {
  public:
    TStoppableBuffer(QByteArray* data, const std::function<bool()>& stopRequested,
                     const TDecodeLimits& limits)
        : QBuffer(data), stopRequested(stopRequested), limits(limits) {}
    bool Stopped() const { return stopped; }
    bool TooCostly() const { return tooCostly; }

  protected:
    qint64 readData(char* data, qint64 size) override {
        if (stopRequested && stopRequested()) {
            stopped = true;
            return -1;
        }
        if (limits.OutOfTime()) {
            tooCostly = true;
            return -1;
        }
        return QBuffer::readData(data, size);
    }

  private:
    const std::function<bool()>& stopRequested;
    const TDecodeLimits& limits;
    bool stopped = false;
    bool tooCostly = false;
};

QImage DecodeWithQt(FILE* file, const QByteArray& path, const char* format,
                    const std::function<bool()>& stopRequested, const TDecodeLimits& limits) {
    struct stat status {};
    if (fstat(fileno(file), &status) != 0) {
        throw EPlatformError("Stream read error");
    }
    if (uint64_t(status.st_size) > MaxDecodeBytes) {
        ThrowNotValid(path, format);
    }
    QByteArray data;
    data.resize(qsizetype(status.st_size));
    if (std::fread(data.data(), 1, size_t(data.size()), file) != size_t(data.size())) {
        throw EPlatformError("Stream read error");
    }
    // Qt's reader refuses a picture that needs more than the budget.
    QImageReader::setAllocationLimit(int(MaxDecodeBytes >> 20));
    TStoppableBuffer buffer(&data, stopRequested, limits);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    QImage image;
    if (!reader.read(&image)) {
        if (buffer.Stopped()) {
            throw TPictureStale();
        }
        if (buffer.TooCostly()) {
            throw EPictureTooCostly();
        }
        ThrowNotValid(path, format);
    }
    return image;
}

// Reduces a picture larger than twice `fitSize` to that, keeping its aspect ratio.
QImage Reduce(const QImage& image, QSize fitSize) {
    if (fitSize.isEmpty()) {
        return image;
    }
    const QSize limit = fitSize * 2;
    if (image.width() <= limit.width() && image.height() <= limit.height()) {
        return image;
    }
    return image.scaled(limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

EPictureTooLarge::EPictureTooLarge(uint32_t width, uint32_t height)
    : EPlatformError(QCoreApplication::translate("TPictureLoader", "too large to preview: %1 x %2")
                         .arg(width)
                         .arg(height)
                         .toStdString()) {}

EPictureTooCostly::EPictureTooCostly()
    : EPlatformError(
          QCoreApplication::translate("TPictureLoader", "too costly to preview").toStdString()) {}

QImage LoadPicture(const QByteArray& path, QSize fitSize,
                   const std::function<bool()>& stopRequested, const TDecodeBudget& budget) {
    TDecodeLimits limits;
    limits.maxScans = std::max(0, budget.MaxScans);
    if (budget.MaxMilliseconds >= 0) {
        limits.deadline = TClock::now() + std::chrono::milliseconds(budget.MaxMilliseconds);
    }
    const QByteArray extension = FileExtension(path);
    TDecoder decoder = TDecoder::Jpeg;
    if (!FindDecoder(extension, decoder)) {
        const QString message =
            QCoreApplication::translate("TPictureLoader", "Unknown picture file extension (.%1)")
                .arg(QFile::decodeName(extension));
        throw EPlatformError(message.toStdString());
    }
    const TStdioFile file = OpenPicture(path);
    switch (decoder) {
    case TDecoder::Jpeg:
        return Reduce(DecodeJpeg(file.get(), fitSize, stopRequested, limits), fitSize);
    case TDecoder::Png:
        return Reduce(DecodeWithQt(file.get(), path, "PNG", stopRequested, limits), fitSize);
    case TDecoder::Bmp:
        return Reduce(DecodeWithQt(file.get(), path, "BMP", stopRequested, limits), fitSize);
    }
    return {};
}

// A stored pixel at (x, y) of a W x H picture is shown at:
//   2 (W-1-x, y)   3 (W-1-x, H-1-y)   4 (x, H-1-y)
//   5 (y, x)       6 (H-1-y, x)       7 (H-1-y, W-1-x)   8 (y, W-1-x)
// Turns by multiples of 90 degrees move pixels exactly; nothing is resampled.
QImage UprightPicture(const QImage& stored, int orientation) {
    const auto turned = [&stored](qreal degrees) {
        return stored.transformed(QTransform().rotate(degrees), Qt::FastTransformation);
    };
    switch (orientation) {
    case 2:
        return stored.mirrored(/*horizontal=*/true, /*vertical=*/false);
    case 3:
        return stored.mirrored(/*horizontal=*/true, /*vertical=*/true);
    case 4:
        return stored.mirrored(/*horizontal=*/false, /*vertical=*/true);
    case 5:
        return turned(90).mirrored(/*horizontal=*/true, /*vertical=*/false);
    case 6:
        return turned(90);
    case 7:
        return turned(90).mirrored(/*horizontal=*/false, /*vertical=*/true);
    case 8:
        return turned(270);
    default:
        return stored;
    }
}
