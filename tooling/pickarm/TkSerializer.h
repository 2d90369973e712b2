// Writes an unloader as the XML document of an unloader file and reads one
// back; a fresh document for every read and write.
#pragma once

#include <memory>
#include <string>

#include "tooling/pickarm/PickArmExport.h"

namespace plat::xml {
class Document;
}

namespace pickarm {

class TkUnloader;

class PICKARM_API TkSerializer {
public:
    TkSerializer();
    TkSerializer(const TkSerializer&) = delete;
    TkSerializer& operator=(const TkSerializer&) = delete;
    virtual ~TkSerializer();

    // True when the document was built and saved to the path.
    bool WriteXml(const char* path, const TkUnloader& unloader);
    // A new unloader (id 0) owned by the caller, or null when the file
    // cannot be read or an arm or cup lacks a required attribute.
    TkUnloader* ReadXml(const char* path);

private:
    TkUnloader* ReadLoaded();
    std::unique_ptr<plat::xml::Document> m_doc;
};

}  // namespace pickarm
