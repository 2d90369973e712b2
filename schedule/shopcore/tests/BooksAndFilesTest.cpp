// The user book and its tool-check list, the file lists and the assembly
// files with their queue, as case tables.
#include <gtest/gtest.h>

#include <algorithm>

#include "schedule/shopcore/CKVAsyFile.h"
#include "schedule/shopcore/CKVFileList.h"
#include "schedule/shopcore/CKVUserInfoBook.h"
#include "schedule/shopcore/tests/ShopTestSupport.h"

using namespace shoptest;

namespace {

// Drives a user book, several kinds of file list and a queue of assemblies through their public
// calls and compares the results with tables or inline values. The containers come from static
// Instance() calls and outlive a single test, so the user tests empty the book first and several
// list tests end with Release(). Walks use a cursor kept inside the container, which reads as null
// once it is past the end. The book and the file lists accept duplicate ids, and many checks pin
// down which duplicate a lookup or a delete takes.
bool Holds(const std::list<CKVUserInfo*>& book, int id) {
    return std::any_of(book.begin(), book.end(), [id](const CKVUserInfo* u) { return u->GetUserID() == id; });
}

class UserBookTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        book = CKVUserInfoBook::Instance();
        // The book is shared between tests, so users left over from an earlier one would shift the
        // counts.
        book->RemoveAllUser();
        // User 7 stays in the role lists but is kept out of the tool-check walk; the row with id 7
        // relies on this.
        book->SetExcludedUserID(7);
    }
    CKVUserInfoBook* book = nullptr;
};

TEST_F(UserBookTest, UsersAreFiledByRole) {
    struct Case {
        int id, role;
        bool cam, cad, op, check;
    };
    // The role is a bit mask: 0x100 files a user under CAM, 0x10000 under CAD and 0x1000 under
    // operators, and one user can be in several lists. The tool-check list is the CAM list without
    // the excluded user.
    const Case cases[] = {
        {1, 0x100 + 0x10000, true, true, false, true},
        {2, 0x1000, false, false, true, false},
        {3, 0, false, false, false, false},
        {7, 0x100, true, false, false, false},  // the host's own user checks no tools
        {8, 0x100 | 0x1000 | 0x10000, true, true, true, true},
    };
    for (const Case& c : cases) book->AddUser(c.id, c.role, 4, "user" + std::to_string(c.id), "u@x");
    // User 3 has no role bit and lands in no role list, yet still counts.
    EXPECT_EQ(book->GetUserCount(), 5);
    EXPECT_EQ(book->FindUser(2)->GetOnlineRole(), 4);
    std::list<CKVUserInfo*> check;
    // The loop stops at the null that marks the end and leaves the cursor there for the checks
    // further down.
    for (book->MoveToFirstCamUser_CheckTool(); CKVUserInfo* u = book->GetCurrentCamUser_CheckTool();
         book->MoveToNextCamUser_CheckTool())
        check.push_back(u);
    for (const Case& c : cases) {
        EXPECT_EQ(Holds(book->GetCAMEngineerBook(), c.id), c.cam) << c.id;
        EXPECT_EQ(Holds(book->GetCADEngineerBook(), c.id), c.cad) << c.id;
        EXPECT_EQ(Holds(book->GetOperatorBook(), c.id), c.op) << c.id;
        EXPECT_EQ(Holds(check, c.id), c.check) << c.id;
    }
    // Users 1 and 8; user 7 has the CAM bit but is the excluded one.
    EXPECT_EQ(book->GetCamUserCount_CheckTool(), 2);
    // A step taken at the end has to leave the cursor at the end, not wrap to the first user.
    book->MoveToNextCamUser_CheckTool();
    EXPECT_EQ(book->GetCurrentCamUser_CheckTool(), nullptr);
}

TEST_F(UserBookTest, DeleteAndFind) {
    book->AddUser(1, 0x100, 0, "Ann", "a@x");
    // The same id is accepted again with another role, so the book holds three entries for two
    // ids, and a find by id returns the first one added.
    book->AddUser(1, 0x1000, 0, "Ann again", "b@x");
    book->AddUser(2, 0x100, 0, "Bob", "c@x");
    EXPECT_EQ(book->FindUser(1)->GetName(), "Ann");
    EXPECT_EQ(book->FindUserByName("bob"), nullptr);
    EXPECT_EQ(book->FindUserByName("Bob")->GetUserID(), 2);
    book->DeleteUser(9);
    EXPECT_EQ(book->GetUserCount(), 3);
    // Deleting goes by id and takes both entries, 3 - 2 = 1. The role lists must lose them in the
    // same call, since they hold pointers to the users.
    book->DeleteUser(1);
    EXPECT_EQ(book->GetUserCount(), 1);
    EXPECT_FALSE(Holds(book->GetCAMEngineerBook(), 1));
    EXPECT_FALSE(Holds(book->GetOperatorBook(), 1));
    EXPECT_EQ(book->GetCamUserCount_CheckTool(), 1);

    book->MoveFirst();
    EXPECT_FALSE(book->IsEOF());
    book->MoveNext();
    book->MoveNext();
    EXPECT_TRUE(book->IsEOF());
    EXPECT_EQ(book->GetCurrent(), nullptr);
}

TEST_F(UserBookTest, CopyPointsAtItsOwnUsers) {
    book->AddUser(1, 0x100, 0, "Ann", "a@x");
    // Copying the role-list pointers as they are would leave them aimed at the original's users,
    // so the copy has to point them at its own.
    CKVUserInfoBook copy(*book);
    ASSERT_EQ(copy.GetCAMEngineerBook().size(), 1u);
    EXPECT_EQ(copy.GetCAMEngineerBook().front(), copy.FindUser(1));
    EXPECT_NE(copy.FindUser(1), book->FindUser(1));
}

// --- file lists ---

TEST_F(ShopTest, FileListLookupsAndSearch) {
    CKVPartFileList* list = CKVPartFileList::Instance();
    EXPECT_EQ(CKVPartFileList::Instance(), list);
    list->AddFile(5)->SetFileName("a");
    // A second node under id 5 is kept, not merged; a find by id returns the first.
    list->AddFile(5)->SetFileName("b");
    list->AddFile(6)->SetFileName("a");
    EXPECT_EQ(list->FindFile(5)->GetFileName(), "a");
    EXPECT_EQ(list->FindFile(5)->GetModifiedTime(), CTime(0));

    // The list remembers the search between calls: it yields the "a" of id 5, skips "b", yields
    // the "a" of id 6, then null. Case counts.
    EXPECT_EQ(list->FindFirstFileA("a")->GetFileID(), 5);
    EXPECT_EQ(list->FindNextFileA()->GetFileID(), 6);
    EXPECT_EQ(list->FindNextFileA(), nullptr);
    EXPECT_EQ(list->FindFirstFileA("A"), nullptr);

    // Deleting the node a search stopped on does not disturb the search.
    EXPECT_EQ(list->FindFirstFileA("a")->GetFileID(), 5);
    // One call removes one node: "a" of id 5 here, "b" of id 5 at the next delete, and the third
    // call finds none.
    EXPECT_TRUE(list->DeleteFileA(5));
    EXPECT_EQ(list->FindNextFileA()->GetFileID(), 6);
    EXPECT_TRUE(list->DeleteFileA(5));
    EXPECT_FALSE(list->DeleteFileA(5));

    // A copy (of a kind whose destructor is public) holds its own nodes.
    CKVMaterialFileList* materials = CKVMaterialFileList::Instance();
    CKVFileNode* n6 = materials->AddFile(6);
    n6->SetModifiedTime(CTime(123));
    materials->MoveToFirstFile();
    // The cursor stands on node 6 at this moment; the copy has to move it over to its own node 6.
    CKVMaterialFileList copy(*materials);
    EXPECT_EQ(copy.FindFile(6)->GetModifiedTime(), CTime(123));
    EXPECT_NE(copy.FindFile(6), n6);
    EXPECT_EQ(copy.GetCurrentFile(), copy.FindFile(6));

    list->Clear();
    EXPECT_EQ(list->GetFileCount(), 0);
    list->MoveToFirstFile();
    EXPECT_EQ(list->GetCurrentFile(), nullptr);
    CKVPartFileList::Release();
    EXPECT_EQ(CKVPartFileList::Instance()->GetFileCount(), 0);
    CKVPartFileList::Release();
}

TEST_F(ShopTest, FileNodeEquality) {
    CKVSheetFileList* list = CKVSheetFileList::Instance();
    CKVFileNode* a = list->AddFile(1);
    CKVFileNode* b = list->AddFile(1);
    a->SetFileName("x");
    b->SetFileName("y");
    // Two nodes are equal when their ids are, whatever their names. Against an int the id is
    // compared, against a string the name.
    EXPECT_TRUE(*a == *b);
    EXPECT_TRUE(*a == 1);
    EXPECT_TRUE(*a == std::string("x"));
    EXPECT_FALSE(*a == std::string("X"));
    list->MoveToFirstFile();
    list->MoveToNextFile();
    list->MoveToNextFile();
    list->MoveToNextFile();  // stays at the end
    EXPECT_EQ(list->GetCurrentFile(), nullptr);
    CKVSheetFileList::Release();
    // Every kind of list exists on its own.
    CKVDriverFileList::Instance()->AddFile(3);
    EXPECT_EQ(CKVToolInvFileList::Instance()->GetFileCount(), 0);
    EXPECT_EQ(CKVDriverFileList::Instance()->GetFileCount(), 1);
    // Release is also called for kinds this test has not created, so it has to accept that there
    // is no instance.
    for (void (*release)() : {&CKVSheetPicFileList::Release, &CKVMachinePicFileList::Release, &CKVToolInvFileList::Release,
                              &CKVMaterialFileList::Release, &CKVMachineFileList::Release, &CKVPartPicFileList::Release})
        release();
}

// --- assemblies ---

TEST_F(ShopTest, NewAssemblyNamesFromThePath) {
    struct Case {
        const char* path;
        const char* name;
        const char* full;
    };
    // The name is what follows the last backslash, and the full path is the given path plus
    // ".asy". An empty path stays empty and gets no bare extension.
    for (const Case& c : {Case{"D:\\Work\\Frame12", "Frame12", "D:\\Work\\Frame12.asy"},
                          Case{"Frame12", "Frame12", "Frame12.asy"}, Case{"", "", ""}}) {
        CKVAsyFile* asy = CKVAsyFile::CreateNewAsy(c.path);
        EXPECT_EQ(asy->GetAsyName(), c.name) << c.path;
        EXPECT_EQ(asy->GetFullPathNameA(), c.full) << c.path;
        EXPECT_FALSE(asy->GetBSave());
        delete asy;
    }
}

TEST_F(ShopTest, AssemblyTotals) {
    struct Case {
        std::vector<std::pair<int, int>> parts;  // quantity, preferred work centre
        int total, most, centres;
    };
    // First row: 4 + 9 + 2 + 1 = 16 in total, 9 is the largest quantity, and the centres 3, 0, 3,
    // 7 give 2, because a repeat counts once and 0 is not counted.
    const Case cases[] = {
        {{{4, 3}, {9, 0}, {2, 3}, {1, 7}}, 16, 9, 2},
        {{{4, 0}, {2, 0}}, 6, 4, 0},
        {{}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CKVAsyFile asy;
        for (auto [qty, wc] : c.parts) {
            auto* p = new CKVPart();
            p->SetQuantity(qty);
            p->SetPreferWCID(wc);
            asy.AddPart(p);  // the assembly owns parts no other list holds
        }
        EXPECT_EQ(asy.GetTotalQty(), c.total);
        EXPECT_EQ(asy.GetMaxPartNumber(), c.most);
        EXPECT_EQ(asy.GetWCType(), c.centres);
        EXPECT_EQ(asy.GetCurrentPart(), nullptr);  // the walk ends past the last part
    }
}

TEST_F(ShopTest, AssemblyQueue) {
    CKVAsyFileList* queue = CKVAsyFileList::Instance();
    CKVAsyFile* a = CKVAsyFile::CreateNewAsy("A");
    CKVAsyFile* b = CKVAsyFile::CreateNewAsy("B");
    queue->PushAsyFile(a);
    queue->PushAsyFile(b);
    // This one lives on the stack, so the queue must neither drop another entry in its place nor
    // delete it.
    CKVAsyFile stranger;
    queue->PopAsyFile(&stranger);  // not queued: nothing happens
    EXPECT_EQ(queue->Count(), 2);
    queue->PopAsyFile(a);
    EXPECT_EQ(queue->Count(), 1);
    EXPECT_EQ(queue->GetListAsyFile().front(), b);
    queue->PopAsyFile(b);
    CKVAsyFileList::Release();
    EXPECT_EQ(CKVAsyFileList::Instance()->Count(), 0);
    CKVAsyFileList::Release();
}

}  // namespace
