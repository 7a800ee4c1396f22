/*
 * Encodes mono 16-bit samples to disk, either as an uncompressed WAV or as Ogg Vorbis. The WAV
 * path knows its sizes up front, so it writes the header once and then the samples. The Ogg path
 * feeds the encoder in chunks and passes its blocks through packets into pages, which go to the
 * file as they fill.
 */
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "assetgen/Writers.h"

namespace assetgen {

bool writeWav(const std::string& path, int rate, const std::vector<int16_t>& mono) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    uint32_t bytes = static_cast<uint32_t>(mono.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36. 100 samples give 200 data bytes and a size of 236.
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16), u16(1), u16(1), u32(static_cast<uint32_t>(rate)), u32(static_cast<uint32_t>(rate) * 2), u16(2), u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    std::fwrite(mono.data(), 2, mono.size(), f);
    return std::fclose(f) == 0;
}

bool writeOgg(const std::string& path, int rate, const std::vector<int16_t>& mono) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, rate, 0.1f) != 0) {
        std::fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x48574159);  // a fixed serial keeps the file the same build after build
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    // Flushing forces the headers out even on a part-filled page, because Vorbis audio must begin
    // on a fresh page.
    while (ogg_stream_flush(&os, &page)) {
        std::fwrite(page.header, 1, size_t(page.header_len), f);
        std::fwrite(page.body, 1, size_t(page.body_len), f);
    }
    size_t at = 0;
    bool eos = false;
    while (!eos) {
        const size_t chunk = 1024;
        size_t n = std::min(chunk, mono.size() - at);
        if (n == 0) {
            // Zero samples tells the encoder the input has ended; its last packet then carries the
            // end-of-stream mark that stops the outer loop. 2500 samples go in as 1024, 1024, 452,
            // then this; empty input comes straight here.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) buf[0][i] = mono[at + i] / 32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &page)) {
                    std::fwrite(page.header, 1, size_t(page.header_len), f);
                    std::fwrite(page.body, 1, size_t(page.body_len), f);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    // The info goes last because the encoder state points to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return std::fclose(f) == 0;
}

}  // namespace assetgen
