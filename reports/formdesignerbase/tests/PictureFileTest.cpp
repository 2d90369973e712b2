// Pictures of new bitmap controls: ".bmp" paths are read as BMP files (the
// test is case-sensitive), anything else through the loader module, and a
// picture that cannot be read is refused with one message.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/BinaryIO.h"
#include "platform/win/Gdi.h"
#include "reports/formdesignerbase/BmpControl.h"

using namespace fdb;

namespace {

std::vector<std::string> g_messages;

// A 3 x 2 24-bit BMP file; statedSize 0 writes the true size.
std::vector<std::uint8_t> Bmp(std::uint32_t statedSize = 0) {
    const int w = 3, h = 2, row = 12;
    plat::ByteWriter b;
    b.WriteBytes(reinterpret_cast<const std::uint8_t*>("BM"), 2);
    b.WriteU32(statedSize ? statedSize : 14 + 40 + row * h);
    b.WriteU32(0);
    b.WriteU32(54);
    b.WriteU32(40);
    b.WriteI32(w);
    b.WriteI32(h);
    b.WriteU16(1);
    b.WriteU16(24);
    for (int i = 0; i < 6; ++i) b.WriteU32(0);
    for (int i = 0; i < row * h; ++i) b.WriteU8(static_cast<std::uint8_t>(i * 10));
    return b.Take();
}

struct PictureFiles : ::testing::Test {
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("fdb-pictures-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        Write("ok.bmp", Bmp());
        Write("caps.BMP", Bmp());
        Write("liar.bmp", Bmp(999));
        const std::vector<std::uint8_t> whole = Bmp();
        Write("short.bmp", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 30));
        QImage png(5, 4, QImage::Format_RGB32);
        png.fill(QColor(10, 200, 30));
        ASSERT_TRUE(png.save(QString::fromStdString((dir / "pic.png").string())));
        Write("junk.png", {1, 2, 3, 4});
        for (const char* name : {"bmp16.bmp", "bmp32a.bmp", "bmprle.bmp"})
            std::filesystem::copy_file(std::filesystem::path(FDB_TEST_DATA) / name, dir / name);
        g_messages.clear();
        SetMessageSink([](const char* text, unsigned) { g_messages.emplace_back(text); });
    }
    void TearDown() override {
        SetMessageSink(nullptr);
        CBmpControl::SetPictureLoaderModule("QXFDGdiHelp");
        std::filesystem::remove_all(dir);
    }
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::filesystem::path dir;
};

int Width(const std::vector<std::uint8_t>& dib) {
    plat::ByteReader r(dib);
    r.Skip(4);
    return r.ReadI32();
}

TEST_F(PictureFiles, BmpFilesDirectlyOtherFormatsThroughTheLoader) {
    struct Case {
        const char* file;
        bool withLoader;
        int width;  // 0: refused
    };
    const Case cases[] = {
        {"ok.bmp", true, 3},     {"ok.bmp", false, 3},      {"caps.BMP", true, 3}, {"caps.BMP", false, 0},
        {"pic.png", true, 5},    {"pic.png", false, 0},     {"liar.bmp", true, 0}, {"short.bmp", true, 0},
        {"junk.png", true, 0},   {"missing.jpg", true, 0},
        // BMP files the plain reader does not take: 16-bit bit fields,
        // 32-bit with an alpha mask, run-length rows; through the loader.
        {"bmp16.bmp", true, 40}, {"bmp32a.bmp", true, 40}, {"bmprle.bmp", true, 40}, {"bmprle.bmp", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.withLoader ? "" : " without the loader"));
        CBmpControl::SetPictureLoaderModule(c.withLoader ? "QXFDGdiHelp" : "NoSuchPictureLoader");
        g_messages.clear();
        std::vector<std::uint8_t> dib{42};
        const bool ok = CBmpControl::LoadPictureFile((dir / c.file).string(), dib);
        EXPECT_EQ(ok, c.width != 0);
        if (ok) {
            EXPECT_EQ(Width(dib), c.width);
            EXPECT_TRUE(g_messages.empty());
        } else {
            EXPECT_TRUE(dib.empty());
            EXPECT_EQ(g_messages, std::vector<std::string>{"Fail to load picture file"});
        }
    }
    // The same BMP as a device bitmap; a file stating another size gives none.
    win::HBITMAP bmp = CBmpControl::CreateBitmapObjectFromDibFile(nullptr, (dir / "ok.bmp").string().c_str());
    EXPECT_NE(bmp, nullptr);
    win::DeleteObject(bmp);
    EXPECT_EQ(CBmpControl::CreateBitmapObjectFromDibFile(nullptr, (dir / "liar.bmp").string().c_str()), nullptr);
}

}  // namespace
