/*
 * Tests the SY2 line writer in two ways: through the server library, loaded and registered at run
 * time, where the finished file is compared byte for byte, and against a recording server that
 * logs each call in gCalls. The RecordingServer fixture registers its factory under the writer's
 * class id, so the exporter reaches the Recorder by its ordinary creation call. Export objects
 * whose output is compared sit in inner blocks, because closing happens in their destructors. The
 * remaining tests cover number formatting and in-place splitting, which need no server.
 */
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exchange/jobcardout/IJPExportFile.h"
#include "exchange/sy2server/Sy2Writer.h"
#include "platform/com/Com.h"

namespace {

using namespace win;

std::string ReadAll(const std::filesystem::path& p) {
    // Binary mode keeps the "\r\n" line ends as stored.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every Add method against our server: the file's exact bytes.
TEST(JobCardOut, EveryLineThroughTheServer) {
    void* lib = ::dlopen(SY2SERVER_LIB, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr);
    auto reg = reinterpret_cast<HRESULT (*)()>(::dlsym(lib, "DllRegisterServer"));
    // The class must be in the registry before the exporter is built, or its creation call finds
    // nothing.
    ASSERT_EQ(reg(), S_OK);
    const auto path = std::filesystem::current_path() / "every.sy2";
    // A file left by an earlier run would make the check for its absence below fail.
    std::filesystem::remove(path);
    {
        IJPExportFile f(path.string().c_str());
        ASSERT_FALSE(f.IsServerFailed());
        f.AddHeaderToSY2("[SY2]");
        // The two bytes are one UTF-8 character; they must survive the way to UTF-16 and back.
        f.AddStringToSY2("free text \xC3\xA4");
        f.AddMJCToSY2(5);
        f.AddIJPToSY2(0);
        f.AddTKToSY2(-1);
        f.AddJOINTToSY2(1);
        f.AddSTYPEToSY2(0);
        f.AddSTYPEToSY2(1);
        // Values beyond 1 are written as 2.
        f.AddSTYPEToSY2(5);
        f.AddVERToSY2("3.1");
        f.AddTkInfoToSY2("TKNAME", "R10");
        f.AddPDNUMToSY2(20000001);
        f.AddHSZXToSY2(12.3456f);
        f.AddHSZYToSY2(-0.5f);
        f.AddNHOToSY2(7);
        f.AddP98DTToSY2file(1, 3, 4, 1.5f, 2);
        // Flag 0 is written as 2 in this line, and the 9 in the next call as 1.
        f.AddBMPTInfoTOSY2File(2, 10, 20.25f, 0, 7);
        f.AddBMPTInfoTOSY2File(3, 1, 2, 9, 1);
        f.AddPBXToSY2(100);
        // 50.0625 is exact in binary and lies halfway between two results; the tie goes to the
        // even digit, hence "50.062" in the expected text.
        f.AddPBYToSY2(50.0625f);
        f.AddISTRToSY2File(4, "HOLE A");
        f.AddCNUMToSY2File(12);
        f.AddIDTNToSY2File(1, 'R', 1.5f, 2.25f, 3, 4, 5, 6, 7.125f, 8);
        EXPECT_FALSE(std::filesystem::exists(path));  // the file is put in place at the end
    }
    EXPECT_EQ(ReadAll(path),
              "[SY2]\r\nfree text \xC3\xA4\r\nMJC = 1\r\nIJP = 0\r\nTK = 1\r\nJOINT = 1\r\nSTYPE = 0\r\nSTYPE = 1\r\n"
              "STYPE = 2\r\nVER = 3.1\r\nTKNAME = R10\r\nPDNUM = 20000001\r\nHSZX = 12.346\r\nHSZY = -0.500\r\n"
              "HNO = 7\r\nP98DT = 1,3,4,1.500,2.000\r\nCP2 = 10.0000,20.2500,2,7\r\nCP3 = 1.0000,2.0000,1,1\r\n"
              "PBX = 100.000\r\nPBY = 50.062\r\nISTR4 = HOLE A\r\nCNUM = 12\r\n"
              "IDT1 = 1,R,1.5000,2.2500,3,4,5.0000,6.0000,7.1250,8.0000\r\n");

    // Without the class in the registry there is no connection.
    auto unreg = reinterpret_cast<HRESULT (*)()>(::dlsym(lib, "DllUnregisterServer"));
    ASSERT_EQ(unreg(), S_OK);
    IJPExportFile none(path.string().c_str());
    EXPECT_TRUE(none.IsServerFailed());
    // Registers the class again, so the registry is left as it was before the failed connection
    // was tried.
    ASSERT_EQ(reg(), S_OK);
}

// A server that records what it is told.
std::vector<std::string> gCalls;
// What each Recorder answers to Open; SetUp resets it for every test.
HRESULT gOpenResult = S_OK;

struct Recorder final : sy2server::ISy2Writer {
    // Starts with the creator's reference. The object deletes itself at zero and logs "release"
    // only then, so the log shows when the last reference went, not each Release call.
    int refs = 1;
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!(riid == IID_IUnknown) && !(riid == sy2server::IID_ISy2Writer)) return E_NOINTERFACE;
        *ppv = this;
        ++refs;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        if (--refs == 0) {
            gCalls.push_back("release");
            delete this;
            return 0;
        }
        return refs;
    }
    HRESULT Open(const OLECHAR* path, LONG mode) override {
        gCalls.push_back("open " + plat::com::Utf8(std::u16string_view(path)) + " " + std::to_string(mode));
        return gOpenResult;
    }
    HRESULT AddLine(const OLECHAR* line) override {
        gCalls.push_back("line " + plat::com::Utf8(std::u16string_view(line)));
        return S_OK;
    }
    HRESULT Reserved() override { return E_NOTIMPL; }
    HRESULT Close() override {
        gCalls.push_back("close");
        return S_OK;
    }
};

struct RecorderFactory final : IClassFactory {
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = this;
        return S_OK;
    }
    // Fixed counts: the factory is a member of the fixture and its lifetime does not depend on
    // references.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown*, REFIID riid, void** ppv) override {
        auto* r = new Recorder;
        const HRESULT hr = r->QueryInterface(riid, ppv);
        // Creation gives one reference and QueryInterface a second; dropping the first leaves the
        // caller with one. If the query failed, this deletes the object.
        r->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

class RecordingServer : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        gCalls.clear();
        gOpenResult = S_OK;
        ASSERT_EQ(CoRegisterClassObject(sy2server::CLSID_Sy2Writer, &factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &cookie_),
                  S_OK);
    }
    void TearDown() override {
        // Revoked while COM is still initialised and before the fixture destroys factory_, so no
        // registration outlives it.
        CoRevokeClassObject(cookie_);
        CoUninitialize();
    }
    RecorderFactory factory_;
    DWORD cookie_ = 0;
};

TEST_F(RecordingServer, CopiesCloseOnceAtTheLastDestruction) {
    {
        // The holders of job.sy2 go 1 with a, 2 with b and 3 once c is assigned; the inner block's
        // end brings them back to 1, and the close comes with a's destruction.
        IJPExportFile a("job.sy2");
        a.AddCNUMToSY2File(1);
        {
            IJPExportFile b(a);
            b.AddCNUMToSY2File(2);
            IJPExportFile c("other.sy2");
            // c was the only holder of other.sy2, so the assignment itself closes and releases
            // that writer.
            c = b;  // other.sy2 is closed here: c now writes to job.sy2
            c.AddCNUMToSY2File(3);
        }
        a.AddCNUMToSY2File(4);
    }
    const std::vector<std::string> want = {"open job.sy2 1", "line CNUM = 1", "line CNUM = 2", "open other.sy2 1",
                                           "close", "release", "line CNUM = 3", "line CNUM = 4", "close", "release"};
    EXPECT_EQ(gCalls, want);
}

TEST_F(RecordingServer, FailedConnectionsWriteNothing) {
    gOpenResult = E_FAIL;
    {
        IJPExportFile f("refused.sy2");
        EXPECT_TRUE(f.IsServerFailed());
        f.AddPDNUMToSY2(1);
    }
    // No "close" and no "line": a refused writer is only released, and the Add call is dropped.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"open refused.sy2 1", "release"}));
    gCalls.clear();
    gOpenResult = S_OK;
    // The two sides of the limit. The longer path is turned down before a server is created, so it
    // leaves no trace in the log.
    const std::string longest(255, 'a'), tooLong(256, 'a');
    {
        IJPExportFile f(longest.c_str());
        EXPECT_FALSE(f.IsServerFailed());
        IJPExportFile g(tooLong.c_str());
        EXPECT_TRUE(g.IsServerFailed());
        g.AddPDNUMToSY2(1);
    }
    EXPECT_EQ(gCalls, (std::vector<std::string>{"open " + longest + " 1", "close", "release"}));
}

TEST(ConvertHelper, Numbers) {
    struct Case {
        float x;
        int digits;
        // The digits 12 and -3 are clamped to 9 and 0. 1.5 without decimals is a tie that goes to
        // the even 2, and 16777217 is 2^24 + 1, which a float cannot hold, so 16777216 is printed.
        const char* text;
    } cases[] = {{12.3456f, 3, "12.346"}, {1.5f, 0, "2"}, {-0.25f, 4, "-0.2500"}, {3.0f, 12, "3.000000000"},
                 {2.0f, -3, "2"}, {16777217.0f, 0, "16777216"}};
    for (const Case& c : cases) {
        char buffer[64];
        ConvertHelper::_ConvertRealToString(c.x, buffer, c.digits);
        EXPECT_STREQ(buffer, c.text) << c.x;
        std::string s;
        ConvertHelper::_ConvertRealToString(c.x, s, c.digits);
        EXPECT_EQ(s, c.text);
    }
    // The helpers write no terminator but advance p, so the calls append to each other: "2041",
    // "0", "-7" and "6250" make "20410-76250". The text is therefore taken from buffer up to p.
    char buffer[32] = {};
    char* p = buffer;
    ConvertHelper::_DealWithInt(2041, p);
    ConvertHelper::_DealWithInt(0, p);
    ConvertHelper::_DealWithInt(-7, p);
    ConvertHelper::_DealWithPureFloat(0.625f, p, 4);
    EXPECT_EQ(std::string(buffer, p), "20410-76250");
    p = buffer;
    ConvertHelper::_DealWithPureFloat(5.5f, p, 2);  // outside 0..1: the digits stay digits
    EXPECT_EQ(std::string(buffer, p), "99");
}

TEST(JobCardOut, CutString) {
    char text[] = "a,b,,c";
    // Three separators need four slots.
    char* parts[4];
    // A null path gives an object without a connection, which is enough here, as CutString does
    // not use the server.
    IJPExportFile none(nullptr);
    EXPECT_TRUE(none.IsServerFailed());
    EXPECT_EQ(none.CutString(text, ',', parts), 4);
    EXPECT_STREQ(parts[0], "a");
    EXPECT_STREQ(parts[1], "b");
    EXPECT_STREQ(parts[2], "");
    EXPECT_STREQ(parts[3], "c");
}

}  // namespace
