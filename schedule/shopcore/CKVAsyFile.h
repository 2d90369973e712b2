// An assembly: a named group of parts kept in a ".asy" file (which ShopCore
// does not read or write), and the process-wide queue of assemblies.
#pragma once

#include <list>
#include <string>

#include "schedule/shopcore/CKVPartList.h"

class CKVAsyFile : public CKVPartList {
public:
    CKVAsyFile();
    CKVAsyFile(const CKVAsyFile& other) = default;
    CKVAsyFile& operator=(const CKVAsyFile& other) = default;
    ~CKVAsyFile() override;

    // A new assembly on the heap for a path given without its extension:
    // the name is the part after the last backslash, the full path the path
    // with ".asy". An empty path leaves both empty.
    static CKVAsyFile* CreateNewAsy(const std::string& path);

    std::string GetAsyName() const { return m_AsyName; }
    void SetAsyName(const std::string& name) { m_AsyName = name; }
    std::string GetFullPathNameA() const { return m_FullPathName; }
    void SetFullPathName(const std::string& path) { m_FullPathName = path; }
    bool GetBSave() const { return m_BSave; }
    void SetBSave(bool v) { m_BSave = v; }

    // These walk the parts with the list's own cursor and leave it past the
    // last part.
    int GetTotalQty();
    int GetMaxPartNumber();
    // The number of distinct non-zero preferred work centres of the parts.
    int GetWCType();

private:
    bool m_BSave = false;
    std::string m_FullPathName;
    std::string m_AsyName;
};

class CKVAsyFileList {
public:
    using AsyList = std::list<CKVAsyFile*>;

    static CKVAsyFileList* Instance();
    static void Release();

    // A copy lists the same assemblies and owns none of them.
    CKVAsyFileList(const CKVAsyFileList&) = default;
    CKVAsyFileList& operator=(const CKVAsyFileList&) = default;

    // The queue owns the file from then on.
    void PushAsyFile(CKVAsyFile* file);
    // Deletes the first entry equal to the pointer; an unknown pointer
    // changes nothing.
    void PopAsyFile(CKVAsyFile* file);
    int Count() const { return static_cast<int>(m_Files.size()); }
    AsyList& GetListAsyFile() { return m_Files; }

protected:
    CKVAsyFileList() = default;
    // Frees the entries, not the assemblies still queued: the host pops them.
    virtual ~CKVAsyFileList();

private:
    AsyList m_Files;
};
