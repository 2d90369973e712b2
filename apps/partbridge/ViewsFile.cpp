/*
 * Turns a ring of 2D segments into the text of the views file and puts it on disk. ViewsFileText
 * walks the ring once and gathers the record lines; WriteViewsFile turns down an empty ring and
 * hands the text to the atomic writer. The target path is the caller's, with ViewsFilePath giving
 * the usual one. The walk moves the ring's own position, so a caller's place in it is lost.
 */
#include "apps/partbridge/ViewsFile.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "apps/partbridge/CamPartReader.h"
#include "lib/geometry/Arc2d.h"
#include "lib/geometry/Line2d.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace partbridge {

std::filesystem::path ViewsFilePath() {
    std::string folder = win::GetProfileString("Morvalen", "TMP", "");
    if (folder.empty()) return std::filesystem::current_path() / "VIEWLIFTER.IMP";
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return plat::MapPath(folder + "VIEWLIFTER.IMP");
}

std::string ViewsFileText(viewkit::Seg2dRing& ring, const CamPartReader* reader) {
    std::string body;
    int lines = 0, arcs = 0;
    char buf[512];
    if (ring.First()) {
        std::int32_t n = 0;
        for (;;) {
            std::unique_ptr<Seg2d> s(ring.Next());
            if (!s) break;
            // Counts skipped segments too, so that n stays the ring position LineType expects.
            ++n;
            const int type = reader ? reader->LineType(n) : 0;
            if (s->Type() == Seg2d::LineType) {
                const auto& l = static_cast<const Line2d&>(*s);
                if (l.Vector().IsZero()) continue;
                const Point2d a = l.StartPoint();
                const Vector2d v = l.Vector();
                std::snprintf(buf, sizeof buf, "1 %d %f %f %f %f %f %f\r\n", type, a.x(), a.y(), 0.0, v.x(), v.y(),
                              0.0);
                body += buf;
                ++lines;
            } else if (s->Type() == Seg2d::ArcType) {
                const auto& c = static_cast<const Arc2d&>(*s);
                const double r = c.Radius(), sw = c.MoveAng();
                // Negated so that a NaN radius or sweep is skipped as well; fabs lets clockwise
                // arcs through.
                if (!(std::fabs(r * sw) > 0.0001 && r > 0.0001)) continue;
                const Point2d m = c.Loc();
                const Point2d st = c.StartPoint();
                std::snprintf(buf, sizeof buf, "2 %d %f %f %f %f %f %f %f %f %f %f %f\r\n", type, m.x(), m.y(), 0.0,
                              0.0, 0.0, 1.0, st.x() - m.x(), st.y() - m.y(), 0.0, r, sw);
                body += buf;
                ++arcs;
            }
        }
    }
    // The counts are known only after the walk, so this line is made last and put in front.
    std::snprintf(buf, sizeof buf, "%d %d %d\r\n", lines + arcs, lines, arcs);
    return buf + body;
}

int WriteViewsFile(viewkit::Seg2dRing& ring, const CamPartReader* reader, const std::filesystem::path& path,
                   std::string* error) {
    if (ring.Count() == 0) {
        if (error) *error = "no segments";
        return 0;
    }
    return plat::WriteFileAtomic(path, ViewsFileText(ring, reader), error) ? 1 : 0;
}

}  // namespace partbridge
