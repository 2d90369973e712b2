// A registration seen from another program while it runs: never a class key
// without the values that make it usable.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/com/Com.h"
#include "platform/com/Registry.h"
#include "platform/core/tests/TempRoot.h"

namespace {

using namespace std::chrono_literals;

const std::string kClass = "CLSID\\{6A1E0C44-93B2-4D61-9F0E-2B7C3D5A8E10}";
const std::string kServer = kClass + "\\InprocServer32";

// Writes the class the way a library's DllRegisterServer does: the key first,
// its values one call at a time, with a pause between that a reader can fall in.
win::HRESULT SlowRegistration(std::atomic<bool>* keyWritten) {
    win::HKEY key = nullptr;
    if (win::RegCreateKey(win::HKEY_CLASSES_ROOT, kServer.c_str(), &key) != win::ERROR_SUCCESS_REG) return win::E_FAIL;
    if (keyWritten) *keyWritten = true;
    std::this_thread::sleep_for(150ms);
    const std::string path = "/opt/korven/lib/libSample.so";
    const bool ok = win::RegSetValueEx(key, nullptr, 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(path.c_str()),
                                       win::DWORD(path.size() + 1)) == win::ERROR_SUCCESS_REG &&
                    plat::com::RegSetText(kServer, "ThreadingModel", "Apartment");
    win::RegCloseKey(key);
    return ok ? win::S_OK : win::E_FAIL;
}

class Registration : public plat::test::TempRoot {};

// Two programs starting at once, each registering the class it needs unless
// the registry has it: the second used to find the first's key before its
// path was written, skip its own registration and fail to create the class.
TEST_F(Registration, ASecondRegistrantWaitsForTheFirstAndFindsTheClassWhole) {
    std::atomic<bool> keyWritten{false};
    std::thread first([&] { EXPECT_EQ(plat::com::RegisterUnlessPresent(kServer, [&] { return SlowRegistration(&keyWritten); }), win::S_OK); });
    while (!keyWritten) std::this_thread::sleep_for(1ms);
    bool secondRan = false;
    const win::HRESULT hr = plat::com::RegisterUnlessPresent(kServer, [&] {
        secondRan = true;
        return SlowRegistration(nullptr);
    });
    // What the second program reads next, to create the class.
    const std::string path = plat::com::RegText(kServer).value_or("(none)");
    const std::string model = plat::com::RegText(kServer, "ThreadingModel").value_or("(none)");
    first.join();
    EXPECT_EQ(hr, win::S_FALSE);
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(path, "/opt/korven/lib/libSample.so");
    EXPECT_EQ(model, "Apartment");
}

// A reader polling the file while a registration, and then a registration
// in place of an older one (removed first, then written afresh), runs.
TEST_F(Registration, AReaderNeverSeesAKeyWithoutItsValues) {
    for (const bool replaceOld : {false, true}) {
        SCOPED_TRACE(replaceOld ? "over an older entry" : "fresh");
        if (replaceOld) {
            ASSERT_TRUE(plat::com::RegSetText(kServer, "", "/old/libSample.so"));
        }
        std::atomic<bool> done{false};
        int torn = 0, polls = 0;
        std::thread reader([&] {
            while (!done) {
                const bool cls = plat::com::RegKeyExists(kClass);
                const bool path = plat::com::RegText(kServer).has_value();
                // Fresh, the class is absent until it is whole; over an older
                // entry, one of the two is always there.
                if ((cls && !path) || (replaceOld && !cls)) ++torn;
                ++polls;
                std::this_thread::sleep_for(2ms);
            }
        });
        const win::HRESULT hr = plat::com::RunRegistration([&] {
            if (replaceOld && !plat::com::RegDeleteTreeAt(kClass)) return win::E_FAIL;
            return SlowRegistration(nullptr);
        });
        done = true;
        reader.join();
        EXPECT_EQ(hr, win::S_OK);
        EXPECT_GT(polls, 10);
        EXPECT_EQ(torn, 0) << "of " << polls << " reads";
        EXPECT_EQ(plat::com::RegText(kServer).value_or("(none)"), "/opt/korven/lib/libSample.so");
    }
}

}  // namespace
