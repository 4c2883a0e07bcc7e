// JpegTestCodec.h - real JPEG files for the tests, made and decoded in memory with libjpeg:
// baseline or progressive (or with a scan script of the test's own), with restart intervals,
// grey, RGB (JFIF) or CMYK (Adobe marker), of a built-in picture or the test's own samples,
// and the decoded samples to compare pictures by.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace testcodec {

struct EncodeParams {
    int width = 48;
    int height = 32;
    int components = 3; // 1 grey, 3 RGB, 4 CMYK
    bool progressive = false;
    int restartRows = 0; // a restart marker every this many MCU rows; 0: none
    int quality = 95;
    std::string profile{};   // an ICC profile to embed (APP2 pieces of libjpeg's making)
    bool fullChroma = false; // every component sampled alike (no 2x2 luma sampling)
    std::vector<jpeg_scan_info> scans{}; // a scan script of its own; empty: libjpeg's
    // The samples of row y (width x components bytes); empty: the built-in picture.
    std::function<void(int y, uint8_t* row)> rows{};
};

// The built-in picture has smooth parts and noise, so the compressed data holds FF bytes
// (stuffed as FF 00) as a photograph's does.
inline std::vector<uint8_t> Encode(const EncodeParams& params) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &memory, &size);
    cinfo.image_width = static_cast<JDIMENSION>(params.width);
    cinfo.image_height = static_cast<JDIMENSION>(params.height);
    cinfo.input_components = params.components;
    cinfo.in_color_space = params.components == 1   ? JCS_GRAYSCALE
                           : params.components == 4 ? JCS_CMYK
                                                    : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, params.quality, TRUE);
    if (params.fullChroma) {
        cinfo.comp_info[0].h_samp_factor = 1;
        cinfo.comp_info[0].v_samp_factor = 1;
    }
    if (params.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    if (!params.scans.empty()) {
        cinfo.scan_info = params.scans.data();
        cinfo.num_scans = static_cast<int>(params.scans.size());
    }
    cinfo.restart_in_rows = params.restartRows;
    jpeg_start_compress(&cinfo, TRUE);
    if (!params.profile.empty()) {
        jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET*>(params.profile.data()),
                               static_cast<unsigned int>(params.profile.size()));
    }
    std::vector<uint8_t> row(static_cast<size_t>(params.width * params.components));
    uint32_t noise = 12345;
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        if (params.rows) {
            params.rows(y, row.data());
        } else {
            for (int x = 0; x < params.width; ++x) {
                for (int c = 0; c < params.components; ++c) {
                    noise = noise * 1103515245u + 12345u;
                    const int value =
                        (x * 255 / params.width + y * 97 / params.height + c * 60) % 256;
                    row[static_cast<size_t>(x * params.components + c)] =
                        static_cast<uint8_t>(x % 16 < 8 ? value : (noise >> 16) & 0xFF);
                }
            }
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> bytes(memory, memory + size);
    jpeg_destroy_compress(&cinfo);
    std::free(memory);
    return bytes;
}

// The decoded samples (as stored: CMYK stays CMYK), or empty when libjpeg gave up.
inline std::vector<uint8_t> Decode(const std::string& bytes) {
    struct TError : jpeg_error_mgr {
        std::jmp_buf back;
    };
    jpeg_decompress_struct cinfo{};
    TError error;
    cinfo.err = jpeg_std_error(&error);
    error.error_exit = [](j_common_ptr info) {
        std::longjmp(static_cast<TError*>(info->err)->back, 1);
    };
    error.emit_message = [](j_common_ptr, int) {};
    std::vector<uint8_t> samples;
    jpeg_create_decompress(&cinfo);
    if (setjmp(error.back) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    const size_t stride = static_cast<size_t>(cinfo.output_width) * cinfo.output_components;
    samples.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[] = {samples.data() + stride * cinfo.output_scanline};
        jpeg_read_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return samples;
}

} // namespace testcodec
