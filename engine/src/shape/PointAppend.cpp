#include "shape/PointAppend.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdio>

namespace varnoke {

namespace {

// A point record: its number and its content's size in 16-bit words (big
// endian), then the shape type, x and y (little endian).
constexpr std::size_t kRecordBytes = 28;
constexpr std::uint32_t kContentWords = (kRecordBytes - 8) / 2;
constexpr std::size_t kIndexBytes = 8; // an index entry: offset and size in words
constexpr std::size_t kHeaderBytes = 100;

// The points written to the files in one call.
constexpr std::size_t kPointsAWrite = 256;

void PutBig32(unsigned char* at, std::uint32_t value) {
    at[0] = static_cast<unsigned char>(value >> 24);
    at[1] = static_cast<unsigned char>(value >> 16);
    at[2] = static_cast<unsigned char>(value >> 8);
    at[3] = static_cast<unsigned char>(value);
}

void PutLittle32(unsigned char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

void PutLittleDouble(unsigned char* at, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) {
        at[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
}

// As the library's MIN and MAX: the first where the comparison fails.
double Lower(double bound, double value) {
    return bound < value ? bound : value;
}
double Higher(double bound, double value) {
    return bound > value ? bound : value;
}

bool WriteAll(SHPHandle shapes, SAFile file, unsigned char* bytes, std::size_t size) {
    return shapes->sHooks.FWrite(bytes, size, 1, file) == 1;
}

} // namespace

bool PointAppender::Append(const double* xy, std::size_t count) {
    SHPHandle s = shapes_;
    if (count == 0) {
        return true;
    }
    if (count > (UINT_MAX - s->nFileSize) / kRecordBytes ||
        count > static_cast<std::size_t>(INT_MAX - s->nRecords)) {
        return false; // past what the offsets of the .shx reach
    }
    if (!placed_) {
        const auto indexEnd = static_cast<SAOffset>(
            kHeaderBytes + kIndexBytes * static_cast<std::size_t>(s->nRecords));
        if (s->sHooks.FSeek(s->fpSHP, static_cast<SAOffset>(s->nFileSize), SEEK_SET) != 0 ||
            s->sHooks.FSeek(s->fpSHX, indexEnd, SEEK_SET) != 0) {
            return false;
        }
        placed_ = true;
    }
    unsigned char records[kPointsAWrite * kRecordBytes];
    unsigned char index[kPointsAWrite * kIndexBytes];
    for (std::size_t done = 0; done < count;) {
        const std::size_t part = std::min(kPointsAWrite, count - done);
        for (std::size_t k = 0; k < part; ++k) {
            const double x = xy[2 * (done + k)];
            const double y = xy[2 * (done + k) + 1];
            unsigned char* record = records + k * kRecordBytes;
            PutBig32(record, static_cast<std::uint32_t>(s->nRecords) + 1);
            PutBig32(record + 4, kContentWords);
            PutLittle32(record + 8, SHPT_POINT);
            PutLittleDouble(record + 12, x);
            PutLittleDouble(record + 20, y);
            unsigned char* entry = index + k * kIndexBytes;
            PutBig32(entry, s->nFileSize / 2);
            PutBig32(entry + 4, kContentWords);
            if (s->nRecords == 0) {
                s->adBoundsMin[0] = s->adBoundsMax[0] = x;
                s->adBoundsMin[1] = s->adBoundsMax[1] = y;
                s->adBoundsMin[2] = s->adBoundsMax[2] = 0.0; // no z
                s->adBoundsMin[3] = s->adBoundsMax[3] = 0.0; // nor m
            }
            s->adBoundsMin[0] = Lower(s->adBoundsMin[0], x);
            s->adBoundsMin[1] = Lower(s->adBoundsMin[1], y);
            s->adBoundsMax[0] = Higher(s->adBoundsMax[0], x);
            s->adBoundsMax[1] = Higher(s->adBoundsMax[1], y);
            s->nFileSize += kRecordBytes;
            ++s->nRecords;
        }
        if (!WriteAll(s, s->fpSHP, records, part * kRecordBytes) ||
            !WriteAll(s, s->fpSHX, index, part * kIndexBytes)) {
            return false;
        }
        done += part;
    }
    return true;
}

bool PointAppender::Finish() {
    SHPHandle s = shapes_;
    if (s->nRecords == 0) {
        return true; // the headers the library wrote at the start stand
    }
    // As SHPWriteHeader lays them out: the same but for the file's size.
    unsigned char header[kHeaderBytes] = {};
    PutBig32(header, 9994);
    PutBig32(header + 24, s->nFileSize / 2);
    PutLittle32(header + 28, 1000);
    PutLittle32(header + 32, static_cast<std::uint32_t>(s->nShapeType));
    const double bounds[8] = {s->adBoundsMin[0], s->adBoundsMin[1], s->adBoundsMax[0],
                              s->adBoundsMax[1], s->adBoundsMin[2], s->adBoundsMax[2],
                              s->adBoundsMin[3], s->adBoundsMax[3]};
    for (std::size_t i = 0; i < 8; ++i) {
        PutLittleDouble(header + 36 + 8 * i, bounds[i]);
    }
    if (s->sHooks.FSeek(s->fpSHP, 0, SEEK_SET) != 0 ||
        !WriteAll(s, s->fpSHP, header, kHeaderBytes)) {
        return false;
    }
    const auto indexSize = kHeaderBytes + kIndexBytes * static_cast<std::size_t>(s->nRecords);
    PutBig32(header + 24, static_cast<std::uint32_t>(indexSize / 2));
    if (s->sHooks.FSeek(s->fpSHX, 0, SEEK_SET) != 0 ||
        !WriteAll(s, s->fpSHX, header, kHeaderBytes)) {
        return false;
    }
    // The library's index holds none of these records: its close must not
    // write one.
    s->bUpdated = 0;
    placed_ = false;
    return true;
}

} // namespace varnoke
