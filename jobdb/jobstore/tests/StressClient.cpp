// One client of the reliability test: inserts orders with unique keys for a
// while and logs each key once Update answered S_OK. When the server goes
// away it creates its objects again (a new server starts) and goes on. Any
// other failure of a call is a failure of the run: it is counted, its first
// texts are printed, and the client ends with 4.
//   JobStoreStressClient ID SOURCE LOG SECONDS [server]
// SOURCE is a database file, or with "server" a PostgreSQL server setting.
// It ends after SECONDS, or sooner once a file "stop" is in LOG's folder.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "jobdb/jobstore/JobStore.h"
#include "platform/com/Com.h"

using namespace win;
using namespace jobstore;

namespace {

std::string ErrorText() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info) return "(no error information)";
    BSTR d = nullptr;
    info->GetDescription(&d);
    std::string s = d ? plat::com::Utf8(d) : "";
    SysFreeString(d);
    info->Release();
    return s;
}

const CLSID kDataSource = {0x1DCDEE12, 0x1666, 0x4A9E, {0xAC, 0x00, 0xD8, 0xEE, 0x68, 0x1C, 0xEE, 0x72}};
const CLSID kOrderRS = {0x71D88953, 0x925A, 0x4B97, {0x89, 0xD6, 0x81, 0xE0, 0x5A, 0x83, 0xD1, 0x2A}};

struct Session {
    IDBDataSource* ds = nullptr;
    IOrderRS* rs = nullptr;
    void Drop() {
        if (rs) rs->Release();
        if (ds) ds->Release();
        rs = nullptr;
        ds = nullptr;
    }
    bool server = false;
    bool Make(const std::string& db) {
        Drop();
        if (FAILED(CoCreateInstance(kDataSource, nullptr, CLSCTX_LOCAL_SERVER, IID_IDBDataSource,
                                    reinterpret_cast<void**>(&ds))))
            return false;
        BSTR path = plat::com::AllocBstr(std::string_view(db));
        HRESULT hr = server ? ds->ConfigureConnectString(path, 1, 0) : ds->ConfigureConnectString(path, 0, 1);
        SysFreeString(path);
        if (FAILED(hr) || FAILED(ds->Open())) return false;
        if (FAILED(CoCreateInstance(kOrderRS, nullptr, CLSCTX_LOCAL_SERVER, IID_IOrderRS, reinterpret_cast<void**>(&rs))))
            return false;
        BSTR sql = plat::com::AllocBstr(std::string_view("SELECT * FROM [Order] WHERE [OrderID] = -1"));
        hr = rs->AssociateWithDB(ds);
        if (SUCCEEDED(hr)) hr = rs->Open(sql);
        SysFreeString(sql);
        return SUCCEEDED(hr);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && !(argc == 6 && std::string(argv[5]) == "server")) return 2;
    const int id = std::atoi(argv[1]);
    const std::string db = argv[2];
    const int log = ::open(argv[3], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[4]));
    CoInitialize(nullptr);
    Session s;
    s.server = argc == 6;
    LONG next = id * 1000000;
    int reconnects = 0, disconnects = 0, failed = 0;
    const std::filesystem::path stop = std::filesystem::path(argv[3]).parent_path() / "stop";
    int round = 0;
    while (std::chrono::steady_clock::now() < end) {
        std::error_code ec;
        if (++round % 8 == 0 && std::filesystem::exists(stop, ec)) break;
        if (!s.rs && !s.Make(db)) {
            ++reconnects;
            s.Drop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        const LONG key = ++next;  // a fresh key after any failure too
        const char* step = "AddNew";
        HRESULT hr = s.rs->AddNew();
        if (SUCCEEDED(hr)) step = "put_OrderID", hr = s.rs->put_OrderID(key);
        if (SUCCEEDED(hr)) step = "put_CustomerID", hr = s.rs->put_CustomerID(id);
        if (SUCCEEDED(hr)) step = "Update", hr = s.rs->Update();
        if (hr == S_OK) {
            const std::string line = std::to_string(key) + "\n";
            if (::write(log, line.data(), line.size()) != ssize_t(line.size())) return 3;
        } else if (hr == RPC_E_DISCONNECTED) {
            ++disconnects;
            s.Drop();  // the server is gone: objects again, from a new server
        } else {
            if (++failed <= 5)
                std::fprintf(stderr, "client %d: %s of key %ld failed: 0x%08x %s\n", id, step, long(key), unsigned(hr),
                             ErrorText().c_str());
            s.Drop();  // the record set may be left in add mode: start afresh
        }
    }
    s.Drop();
    CoUninitialize();
    std::printf("client %d: %d disconnects, %d failed reconnects, %d failed calls\n", id, disconnects, reconnects,
                failed);
    return failed == 0 ? 0 : 4;
}
