// Fuzz entry point over the wireframe text reader and what runs on its
// result: both loading rules, the element walk, extents, duplicate removal
// and a pick. Built into the seeded-mutation test here; the libFuzzer build
// links the same function.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/importgeom/ElementPicker.h"
#include "lib/importgeom/ImpError.h"
#include "lib/importgeom/WireframeReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    imp::SetErrorReporter([](const char*, int, const std::string&, bool) {});
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (imp::WireframeRule rule : {imp::WireframeRule::Importer, imp::WireframeRule::Exporter}) {
        imp::GeomList list;
        imp::WireframeLoad load;
        if (!imp::LoadWireframeText(text, list, rule, &load)) continue;
        list.ComputeExtents(0);
        list.Rewind();
        for (int k = list.NextElement(0); k != imp::GDONE; k = list.NextElement(0))
            if (k == imp::GARC) list.ArcAxis();
        if (list.GetCount() < 2000) {
            imp::ElementPicker picker(&list);
            int removed = 0;
            picker.RemoveDuplicates(5, &removed);
            picker.SetViewDirection(Vector3d(1, 2, 3));
            picker.FindNearest(list.GetLocation(), 0.001, list.GetEnd(), 1e6, 5);
            picker.FindNearest(list.GetEnd(), 0.001, list.GetLocation(), 1e6, 5);
        }
    }
    imp::ClearImportFatal();
    imp::SetErrorReporter({});
    return 0;
}
