// doodlegen: writes a training or test set of generated doodles and contact sheets.
//
//   doodlegen --out data/train --seed 1 --per-class 3000 [--labels tools/doodle-labels.txt]
//             [--threads 8] [--sheet sheet.png --sheet-per-class 12 --sheet-first 0 --sheet-count
//             18]
//
// Writes <out>-images.npy (N x 512 bytes: the 64x64 ink bits of each picture, row-major, top row
// first, most significant bit first) and <out>-labels.npy (N catalogue indices, int16).
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tools/doodlegen/DoodleGenerator.h"

namespace {

// Turns generated doodles into a labelled data set of two NumPy arrays and, on request, a
// grayscale PNG contact sheet. After the flags are parsed, each generator class is matched to its
// row in the label file, and a class without a row stops the run before anything is drawn. Worker
// threads then fill image and label buffers sized in advance, which are written after all have
// joined. The sheet is drawn afterwards on the main thread and asks for its doodles by the same
// seed, class and index, so column k corresponds to sample k of the set.
constexpr int SIDE = DrawAI::PREDICT_SIZE;
// One bit per pixel, so a 64x64 picture takes 64 * 64 / 8 = 512 bytes.
constexpr int PACKED = SIDE * SIDE / 8;

// The caller must pass data whose byte count matches dtype and shape, as nothing here compares
// them. A failed open leaves the stream in a failed state that later writes keep, so the test at
// the end covers it too.
bool WriteNpy(const std::string& path, const char* dtype, const std::vector<size_t>& shape,
              const void* data, size_t bytes) {
    std::string dims;
    for (size_t d : shape) dims += std::to_string(d) + ",";
    // A Python tuple of one element needs its trailing comma: {6000} stays "(6000,)", while {6000,
    // 512} becomes "(6000,512)".
    if (shape.size() > 1) dims.pop_back();
    std::string header = "{'descr': '" + std::string(dtype) +
                         "', 'fortran_order': False, 'shape': (" + dims + "), }";
    // The 10 bytes before the text (magic, version, length) and the final newline count towards
    // the 64-byte alignment. A text of 60 characters gives 71, so 57 spaces bring it to 128; the
    // outer modulo adds none when the sum is already a multiple.
    const size_t unpadded = 10 + header.size() + 1;
    header.append((64 - unpadded % 64) % 64, ' ');
    header += '\n';
    std::ofstream out(path, std::ios::binary);
    // Taken after padding and newline, because the stored length includes both. It goes out low
    // byte first.
    const uint16_t len = static_cast<uint16_t>(header.size());
    // The explicit length is needed because the literal contains a zero byte.
    out.write("\x93NUMPY\x01\x00", 8);
    out.put(static_cast<char>(len & 0xff));
    out.put(static_cast<char>(len >> 8));
    out << header;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
    return static_cast<bool>(out);
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& gray) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here with a nonzero value, so any failure in the calls
    // below ends in this one cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&gray[static_cast<size_t>(y) * width]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered bytes, so a write error may show up only here.
    return std::fclose(f) == 0;
}

// Ink bits of a prediction picture, taken from the model input so the set holds exactly what
// the classifier would be given.
void PackInput(const DrawAI::InkImage& picture, uint8_t* out) {
    // Cleared first, so a picture of another size yields an all-zero record.
    std::memset(out, 0, PACKED);
    if (picture.width != SIDE || picture.height != SIDE) return;
    const std::vector<float> input = DrawAI::ModelInput(picture);
    // An input value of exactly 0 is ink. Pixel 10 lands in byte 1 under mask 0x80 >> 2 = 0x20.
    for (int i = 0; i < SIDE * SIDE; ++i)
        if (input[i] == 0.0f) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
}

std::map<std::string, int> ReadLabels(const std::string& path) {
    std::map<std::string, int> index;
    std::ifstream in(path);
    std::string line;
    int row = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // The row number advances even for a repeated label, which keeps its first index: cat,
        // cat, dog gives cat 0 and dog 2. Blank and # lines take no number.
        index.emplace(line, row++);
    }
    return index;
}

int Usage() {
    std::cerr
        << "usage: doodlegen --out PREFIX --seed N --per-class N [--labels FILE] [--threads N]\n"
           "                 [--sheet FILE.png] [--sheet-per-class N] [--sheet-first N] "
           "[--sheet-count N]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, sheet, labelsPath = "tools/doodle-labels.txt";
    uint64_t seed = 1;
    size_t perClass = 0, sheetPerClass = 12;
    int sheetFirst = 0, sheetCount = 1 << 30;
    // hardware_concurrency may return 0 when the count is unknown.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Every flag takes a value, so a last argument without one is a usage error.
        if (i + 1 >= argc) return Usage();
        const std::string v = argv[++i];
        if (a == "--out")
            out = v;
        else if (a == "--seed")
            seed = std::stoull(v);
        else if (a == "--per-class")
            perClass = std::stoul(v);
        else if (a == "--labels")
            labelsPath = v;
        else if (a == "--threads")
            threads = std::max(1ul, std::stoul(v));
        else if (a == "--sheet")
            sheet = v;
        else if (a == "--sheet-per-class")
            sheetPerClass = std::stoul(v);
        else if (a == "--sheet-first")
            sheetFirst = std::stoi(v);
        else if (a == "--sheet-count")
            sheetCount = std::stoi(v);
        else
            return Usage();
    }
    if (out.empty() && sheet.empty()) return Usage();

    const auto& names = DoodleGen::ClassNames();
    const auto labels = ReadLabels(labelsPath);
    std::vector<int16_t> catalogue;
    for (const auto& name : names) {
        const auto it = labels.find(name);
        if (it == labels.end()) {
            std::cerr << "doodlegen: class \"" << name << "\" is not a label of " << labelsPath
                      << "\n";
            return 1;
        }
        // Indexed by generator class, this gives the label-file index that is stored in the set.
        catalogue.push_back(static_cast<int16_t>(it->second));
    }
    const int classes = static_cast<int>(names.size());

    if (!out.empty() && perClass > 0) {
        const size_t total = perClass * classes;
        std::vector<uint8_t> images(total * PACKED);
        std::vector<int16_t> labelsOut(total);
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t) {
            pool.emplace_back([&, t] {
                // Worker t takes samples t, t + threads and so on. No two workers share a sample,
                // so they write to separate slots and need no lock.
                for (size_t n = t; n < total; n += threads) {
                    // Classes alternate from record to record: with 3 classes, n = 7 is class 1,
                    // index 2. The position depends on n alone, not on the number of threads.
                    const int c = static_cast<int>(n % classes);
                    const uint64_t index = n / classes;
                    const auto doodle =
                        DoodleGen::GenerateDoodle(c, DoodleGen::SampleSeed(seed, c, index));
                    PackInput(DoodleGen::CaptureDoodle(doodle), &images[n * PACKED]);
                    labelsOut[n] = catalogue[c];
                }
            });
        }
        for (auto& th : pool) th.join();
        if (!WriteNpy(out + "-images.npy", "|u1", {total, PACKED}, images.data(), images.size()) ||
            !WriteNpy(out + "-labels.npy", "<i2", {total}, labelsOut.data(), total * 2)) {
            std::cerr << "doodlegen: cannot write " << out << "-*.npy\n";
            return 1;
        }
        std::cout << "wrote " << total << " drawings of " << classes << " classes to " << out
                  << "-*.npy\n";
    }

    if (!sheet.empty()) {
        // One row per class, cells of 64 + 2 pixels; ink black on white.
        const int first = std::clamp(sheetFirst, 0, classes);
        // The huge default count is cut to the classes left: 20 classes from first 18 give 2 rows.
        const int rows = std::clamp(sheetCount, 0, classes - first);
        const int cell = SIDE + 2;
        const int width = cell * static_cast<int>(sheetPerClass), height = cell * rows;
        // The gray fill stays visible as a one-pixel frame around each cell.
        std::vector<uint8_t> gray(static_cast<size_t>(width) * height, 160);
        for (int row = 0; row < rows; ++row)
            for (size_t k = 0; k < sheetPerClass; ++k) {
                const int c = first + row;
                const auto doodle = DoodleGen::GenerateDoodle(c, DoodleGen::SampleSeed(seed, c, k));
                const DrawAI::InkImage pic = DoodleGen::CaptureDoodle(doodle);
                for (int y = 0; y < SIDE; ++y)
                    for (int x = 0; x < SIDE; ++x) {
                        const bool ink = pic.width == SIDE && pic.At(x, y) != 0;
                        // With 66-pixel cells, the top left pixel of row 1, column 2 goes to y =
                        // 67, x = 133.
                        gray[static_cast<size_t>(row * cell + 1 + y) * width + k * cell + 1 + x] =
                            ink ? 0 : 255;
                    }
            }
        if (!WritePng(sheet, width, height, gray)) {
            std::cerr << "doodlegen: cannot write " << sheet << "\n";
            return 1;
        }
        std::cout << "wrote contact sheet " << sheet << " (one row per class: ";
        for (int c = first; c < first + rows; ++c) std::cout << (c > first ? ", " : "") << names[c];
        std::cout << ")\n";
    }
    return 0;
}
