/*
 * Builds the font in memory on each call to make(), with no state kept between calls. Each table
 * is written into its own big-endian buffer, and loca is filled alongside glyf because it records
 * where each outline lands. A directory with each table's checksum, offset and length comes next,
 * and the tables follow it in the same order.
 */
#pragma once

// A complete TrueType font of a few hundred bytes, for fuzz seeds: "A" is a square, "V" a
// triangle, every other character the empty .notdef glyph. Tables: cmap (format 4), glyf, head,
// hhea, hmtx, loca (short), maxp, name and post.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace vamel::fuzz
{
class TinyFont
{
public:
    static juce::MemoryBlock make()
    {
        // Glyph outlines: one closed contour of on-curve points each.
        const std::vector<std::vector<std::pair<int, int>>> outlines = {
            {},                                                     // .notdef
            { { 100, 0 }, { 100, 700 }, { 500, 700 }, { 500, 0 } }, // A
            { { 50, 700 }, { 550, 700 }, { 300, 0 } },              // V
        };
        const int numGlyphs = (int) outlines.size();

        Bytes glyf, loca;
        for (const auto& points : outlines)
        {
            // Short loca entries hold half the byte offset, so each outline must start at an even
            // byte. An empty glyph adds no data and shares its offset with the next: outlines of
            // 34 and 30 bytes give 0, 0, 17, 32.
            loca.u16((std::uint16_t)(glyf.size() / 2));
            if (points.empty())
                continue;
            glyf.i16(1); // contours
            glyf.i16(0), glyf.i16(0), glyf.i16(600), glyf.i16(700);
            glyf.u16((std::uint16_t)(points.size() - 1)); // last point of the contour
            glyf.u16(0);                                  // no instructions
            for (std::size_t i = 0; i < points.size(); ++i)
                glyf.u8(0x01); // on curve, 16-bit deltas
            // Coordinates are stored as differences from the previous point, starting at the
            // origin, with all x values before the y values. For A the x values are 100, 0, 400,
            // 0.
            int x = 0, y = 0;
            for (const auto& p : points)
                glyf.i16((std::int16_t)(p.first - x)), x = p.first;
            for (const auto& p : points)
                glyf.i16((std::int16_t)(p.second - y)), y = p.second;
            glyf.padTo(2);
        }
        // One entry more than there are glyphs, because a glyph's length is the next offset minus
        // its own.
        loca.u16((std::uint16_t)(glyf.size() / 2));

        Bytes head;
        head.u32(0x00010000), head.u32(0x00010000), head.u32(0), head.u32(0x5F0F3CF5);
        head.u16(0x000B), head.u16(1000);
        head.u32(0), head.u32(0), head.u32(0), head.u32(0); // created, modified
        head.i16(0), head.i16(0), head.i16(600), head.i16(700);
        // The second-to-last value selects the short loca format and must match the halved offsets
        // above.
        head.u16(0), head.u16(8), head.i16(2), head.i16(0), head.i16(0);

        Bytes hhea;
        hhea.u32(0x00010000), hhea.i16(800), hhea.i16(-200), hhea.i16(0), hhea.u16(600);
        hhea.i16(0), hhea.i16(0), hhea.i16(600), hhea.i16(1), hhea.i16(0), hhea.i16(0);
        for (int i = 0; i < 4; ++i)
            hhea.i16(0);
        hhea.i16(0), hhea.u16((std::uint16_t) numGlyphs);

        Bytes hmtx;
        for (int i = 0; i < numGlyphs; ++i)
            hmtx.u16(600), hmtx.i16(0);

        Bytes maxp;
        // 4 and 1 are the largest point and contour counts of an outline; a bigger shape must
        // raise them.
        maxp.u32(0x00010000), maxp.u16((std::uint16_t) numGlyphs), maxp.u16(4), maxp.u16(1);
        maxp.u16(0), maxp.u16(0), maxp.u16(2);
        for (int i = 0; i < 8; ++i)
            maxp.u16(0);

        // Segments 'A', 'V' and the closing 0xFFFF.
        const std::uint16_t starts[] = { 'A', 'V', 0xFFFF };
        const std::uint16_t glyphs[] = { 1, 2, 0 };
        const int segments = 3;
        Bytes cmap;
        cmap.u16(0), cmap.u16(1), cmap.u16(3), cmap.u16(1), cmap.u32(12);
        cmap.u16(4), cmap.u16((std::uint16_t)(16 + 8 * segments)), cmap.u16(0);
        // Search fields for three segments: the largest power of two within 3 is 2, which gives 2
        // * 2 = 4, log2(2) = 1 and 6 - 4 = 2.
        cmap.u16(2 * segments), cmap.u16(4), cmap.u16(1), cmap.u16(2 * segments - 4);
        for (auto c : starts)
            cmap.u16(c);
        cmap.u16(0);
        for (auto c : starts)
            cmap.u16(c);
        // The delta is added to the character modulo 65536: 'A' is 65, so 1 - 65 = -64 leads to
        // glyph 1. The closing segment uses 1, as 0xFFFF + 1 wraps to glyph 0.
        for (int i = 0; i < segments; ++i)
            cmap.u16((std::uint16_t)(i == segments - 1 ? 1 : glyphs[i] - starts[i]));
        for (int i = 0; i < segments; ++i)
            cmap.u16(0);

        Bytes name;
        const char* strings[] = { "Tiny", "Regular" };
        name.u16(0), name.u16(2), name.u16(6 + 12 * 2);
        std::uint16_t stringOffset = 0;
        for (int i = 0; i < 2; ++i)
        {
            // Two bytes per character: "Tiny" takes 8 bytes at offset 0, "Regular" 14 bytes at
            // offset 8.
            const auto length = (std::uint16_t)(2 * std::strlen(strings[i]));
            name.u16(3), name.u16(1), name.u16(0x409), name.u16((std::uint16_t)(i + 1)), name.u16(length);
            name.u16(stringOffset);
            stringOffset = (std::uint16_t)(stringOffset + length);
        }
        for (const char* s : strings)
            for (; *s != 0; ++s)
                name.u16((std::uint16_t) *s);

        Bytes post;
        post.u32(0x00030000), post.u32(0), post.i16(-100), post.i16(50);
        for (int i = 0; i < 5; ++i)
            post.u32(0);

        // Tables in tag order, each at a 4-byte boundary.
        const std::pair<const char*, const Bytes*> tables[] = {
            { "cmap", &cmap }, { "glyf", &glyf }, { "head", &head }, { "hhea", &hhea }, { "hmtx", &hmtx },
            { "loca", &loca }, { "maxp", &maxp }, { "name", &name }, { "post", &post }
        };
        const int numTables = (int) (sizeof(tables) / sizeof(tables[0]));
        Bytes font;
        // Search fields again, now for 9 tables: 8 * 16 = 128 and log2(8) = 3, valid for 8 to 15
        // tables.
        font.u32(0x00010000), font.u16((std::uint16_t) numTables), font.u16(128), font.u16(3);
        font.u16((std::uint16_t)(numTables * 16 - 128));
        std::uint32_t offset = 12 + 16 * (std::uint32_t) numTables;
        for (const auto& [tag, table] : tables)
        {
            for (int i = 0; i < 4; ++i)
                font.u8((std::uint8_t) tag[i]);
            // The directory gets the unpadded length, while the offset advances by the padded one:
            // head's 54 bytes move it by 56. This rounding must agree with padTo(4) in the loop
            // below.
            font.u32(table->checksum()), font.u32(offset), font.u32((std::uint32_t) table->size());
            offset += (std::uint32_t)((table->size() + 3) & ~std::size_t { 3 });
        }
        for (const auto& entry : tables)
        {
            font.append(*entry.second);
            font.padTo(4);
        }
        return juce::MemoryBlock(font.data(), font.size());
    }

private:
    // Big-endian writer.
    class Bytes
    {
    public:
        void u8(std::uint8_t v) { bytes.push_back(v); }
        void u16(std::uint16_t v) { u8((std::uint8_t)(v >> 8)), u8((std::uint8_t) v); }
        void i16(std::int16_t v) { u16((std::uint16_t) v); }
        void u32(std::uint32_t v) { u16((std::uint16_t)(v >> 16)), u16((std::uint16_t) v); }
        void append(const Bytes& other) { bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end()); }
        void padTo(std::size_t alignment)
        {
            while (bytes.size() % alignment != 0)
                u8(0);
        }
        std::size_t size() const noexcept { return bytes.size(); }
        const std::uint8_t* data() const noexcept { return bytes.data(); }
        // Sums the bytes as big-endian 32-bit words, wrapping on overflow. Missing bytes of a last
        // short word count as zero, so padding does not change the result.
        std::uint32_t checksum() const
        {
            std::uint32_t sum = 0;
            for (std::size_t i = 0; i < bytes.size(); ++i)
                sum += (std::uint32_t) bytes[i] << (24 - 8 * (i % 4));
            return sum;
        }

    private:
        std::vector<std::uint8_t> bytes;
    };
};
} // namespace vamel::fuzz
