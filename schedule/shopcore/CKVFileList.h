// The host's lists of the files shop scheduling works with: sheet files,
// sheet pictures, machine pictures, tool inventories, material files,
// machine files, part files, part pictures and drivers. Each is a singleton
// of file nodes (id, name, modification time) that the host fills.
#pragma once

#include <list>
#include <string>
#include <utility>

#include "platform/core/CTime.h"

class CKVFileList;

class CKVFileNode {
public:
    CKVFileNode(const CKVFileNode&) = default;
    CKVFileNode& operator=(const CKVFileNode&) = default;
    virtual ~CKVFileNode();

    int GetFileID() const { return m_FileID; }
    void SetFileID(int id) { m_FileID = id; }
    std::string GetFileName() const { return m_FileName; }
    void SetFileName(std::string name) { m_FileName = std::move(name); }
    CTime GetModifiedTime() const { return m_ModifiedTime; }
    void SetModifiedTime(CTime t) { m_ModifiedTime = t; }

    // Nodes are the same file when their ids agree; names compare exactly.
    bool operator==(const CKVFileNode& o) const { return m_FileID == o.m_FileID; }
    bool operator==(int id) const { return m_FileID == id; }
    bool operator==(std::string name) const { return m_FileName == name; }

private:
    friend class CKVFileList;
    CKVFileNode() = default;
    explicit CKVFileNode(int id) : m_FileID(id) {}

    int m_FileID = 0;
    std::string m_FileName;
    CTime m_ModifiedTime{0};
};

class CKVFileList {
public:
    using NodeList = std::list<CKVFileNode>;

    virtual ~CKVFileList() = 0;
    CKVFileList(const CKVFileList& other);
    CKVFileList& operator=(const CKVFileList& other);

    // Appends a node (id, empty name, time 0) without looking for the id.
    CKVFileNode* AddFile(int id);
    bool DeleteFileA(int id);
    CKVFileNode* FindFile(int id);
    // The first node named `name`; remembers the name for FindNextFileA.
    CKVFileNode* FindFirstFileA(std::string name);
    CKVFileNode* FindNextFileA();
    void MoveToFirstFile();
    void MoveToNextFile();
    CKVFileNode* GetCurrentFile();
    int GetFileCount() const { return static_cast<int>(m_Nodes.size()); }
    void Clear();

protected:
    CKVFileList();

private:
    NodeList m_Nodes;
    NodeList::iterator m_Current;
    // Where the next name search starts: just after the node found last.
    NodeList::iterator m_SearchFrom;
    std::string m_SearchName;
};

// The nine singletons. Each adds only its own instance.
#define KV_DECLARE_FILE_LIST(Name, CtorAccess, DtorAccess) \
    class Name : public CKVFileList {                      \
    public:                                                \
        static Name* Instance();                           \
        static void Release();                             \
        Name(const Name&) = default;                       \
        Name& operator=(const Name&) = default;            \
    DtorAccess:                                            \
        ~Name() override;                                  \
    CtorAccess:                                            \
        Name() = default;                                  \
    };

KV_DECLARE_FILE_LIST(CKVSheetFileList, protected, protected)
KV_DECLARE_FILE_LIST(CKVSheetPicFileList, protected, protected)
KV_DECLARE_FILE_LIST(CKVMachinePicFileList, protected, protected)
KV_DECLARE_FILE_LIST(CKVToolInvFileList, private, public)
KV_DECLARE_FILE_LIST(CKVMaterialFileList, private, public)
KV_DECLARE_FILE_LIST(CKVMachineFileList, protected, protected)
KV_DECLARE_FILE_LIST(CKVPartFileList, protected, protected)
KV_DECLARE_FILE_LIST(CKVPartPicFileList, protected, protected)

#undef KV_DECLARE_FILE_LIST

// The driver list stays for the rest of the process once created.
class CKVDriverFileList : public CKVFileList {
public:
    static CKVDriverFileList* Instance();
    CKVDriverFileList(const CKVDriverFileList&) = default;
    CKVDriverFileList& operator=(const CKVDriverFileList&) = default;
    ~CKVDriverFileList() override;

private:
    CKVDriverFileList() = default;
};
