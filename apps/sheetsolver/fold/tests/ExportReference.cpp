/*
 * Builds an outline of a part's flat pattern by one join in memory and compares it, as text, with
 * the outline record the export writes. The first visitor gathers flange ids, whose pieces are
 * read, joined and written to a new loose record; the second turns a record into lines of text.
 * Both outlines are put into the same flat model, so the comparison keeps only their texts and
 * drops each record once it has been read.
 */
#include "apps/sheetsolver/fold/tests/ExportReference.h"

#include <cstdio>
#include <vector>

#include "apps/sheetsolver/fold/OperationVisitor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/SplitLineVisitor.h"
#include "apps/sheetsolver/fold/detail/FlatPieces.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "lib/geometry/Entity2d.h"

namespace foldtest {

namespace {

// The flange tree in walk order, loose records after the root left out.
class ExportReferenceTree : public ModelVisitor {
public:
    ExportReferenceTree() { Reset(kBeginFlange); }
    int BeginFlange(ModelDb*, std::int32_t id, FlangeRecord* r) override {
        // The id test admits record 1 whatever its parent; another record with parent 0 is not
        // collected.
        if (id != 1 && r->Parent() == 0) return 1;
        ids.push_back(id);
        return 2;
    }
    std::vector<std::int32_t> ids;
};

class ExportReferenceText : public ModelVisitor {
public:
    ExportReferenceText() { Reset(kEntity | kElements | kBeginFigure | kEndFigure); }
    int BeginFigure(ModelDb*, std::int32_t, FigureRecord* r, int) override {
        char b[96];
        std::snprintf(b, sizeof b, "figure %d flag %d mark %d reversed %d\n", r->Type(), r->FlagC(), r->Mark(),
                      r->Reversed());
        text += b;
        return 2;
    }
    int EndFigure(ModelDb*, std::int32_t, FigureRecord*, int) override {
        text += "end\n";
        return 2;
    }
    int VisitElement(ModelDb*, std::int32_t, ElementRecord* r, void* entity, int) override {
        char b[400];
        std::snprintf(b, sizeof b, "element %d mode %d style %d layer %d", r->Type(), r->PointMode(), r->LineStyle(),
                      r->Layer());
        text += b;
        // Without an entity the line ends after the layer, and a point the entity lacks is
        // skipped, so the number of pairs varies.
        if (const auto* e = static_cast<const Entity2d*>(entity)) {
            for (const Point2d* p : {e->StartPoint(), e->EndPoint(), e->Center()})
                if (p) {
                    // %a prints a double exactly, in hexadecimal, so no rounding can hide a
                    // difference; even 0.0 and -0.0 give different text.
                    std::snprintf(b, sizeof b, " (%a %a)", p->x(), p->y());
                    text += b;
                }
        }
        text += "\n";
        return 2;
    }
    std::string text;
};

}  // namespace

std::int32_t ExportAllAtOnce(PartModel& part, int groupPatterns) {
    ModelDb* flat = part.FlatDb();
    if (!flat || !flat->HasRecords(4)) return 0;
    ExportReferenceTree tree;
    flat->WalkFlange(&tree, 1, 0, 2);
    // Sized once, before refs takes addresses into it; growing it later would leave those pointers
    // dangling.
    std::vector<fold_detail::Piece> pieces(tree.ids.size());
    std::vector<const fold_detail::Piece*> refs;
    for (std::size_t i = 0; i < tree.ids.size(); ++i) {
        fold_detail::ReadPiece(flat, tree.ids[i], &pieces[i]);
        if (!pieces[i].Empty()) refs.push_back(&pieces[i]);
    }
    fold_detail::Piece joined;
    if (refs.empty()) return 0;
    // A lone piece has nothing to be joined to and is copied as it is.
    if (refs.size() == 1)
        joined = *refs.front();
    else if (fold_detail::JoinMany(refs, true, &joined) == 0)
        return 0;
    // Sub-figures get one type and mark whatever piece they came from. Bend lines left in an
    // outline get point mode 1, while cut-out edges keep theirs.
    for (fold_detail::Sub& s : joined.subs) {
        s.type = 10;
        s.mark = 0;
        for (fold_detail::Edge& e : s.outline) {
            e.partner = e.tag = 0;
            if (e.IsBendLine()) e.pointMode = 1;
        }
        for (fold_detail::Loop& h : s.cutouts)
            for (fold_detail::Edge& e : h) e.partner = e.tag = 0;
    }
    std::int32_t id = fold_detail::AppendLooseFlange(flat, 9);
    if (!id || !fold_detail::WritePiece(flat, id, &joined, 9)) return 0;
    // The fitted copy takes the place of the first record, which is dropped only after it has
    // served as the source. If the second record can't be appended or read, id still names the
    // first.
    if (groupPatterns) {
        const std::int32_t fitted = fold_detail::AppendLooseFlange(flat, 9);
        ModelCursor at(1);
        if (fitted && flat->Read(4, fitted, &at) == fitted) {
            ModelWalker copier(flat, &at);
            copier.Copy(EntityRef(4, id, 0), EntityRef(4, id, 0), 1, 1);
            // The copier worked through this same cursor, so the record is read again before the
            // flush.
            flat->Read(4, fitted, &at);
            flat->Flush(4, &at);
            fold_detail::DropFlange(flat, id);
            id = fitted;
        }
    }
    Entity2d scratch;
    ModelCursor local(1);
    // Merging comes last, on whichever record id now names; the range id to id confines it to that
    // one.
    SplitLineVisitor merge(flat, nullptr, nullptr, nullptr, 0, 0, &scratch, &local, SplitLineVisitor::Mode::MergeRuns);
    merge.WalkFlanges(id, id);
    return id;
}

std::string RecordText(ModelDb& db, std::int32_t flange) {
    ExportReferenceText text;
    db.WalkFlange(&text, flange, flange, 2);
    return text.text;
}

std::string ExportDiffersFromAllAtOnce(PartModel& part, int groupPatterns) {
    ModelDb* flat = part.FlatDb();
    if (!flat) return "no flat pattern";
    const std::int32_t reference = ExportAllAtOnce(part, groupPatterns);
    const std::string expected = reference ? RecordText(*flat, reference) : std::string();
    // Dropped before the export runs, so that the export starts without this extra record in the
    // model.
    if (reference) fold_detail::DropFlange(flat, reference);
    OperationVisitor op(&part, nullptr);
    const auto id = static_cast<std::int32_t>(op.CollectFlatLoops(0, 0, 0, groupPatterns));
    std::string got = id ? RecordText(*flat, id) : std::string();
    if (id) fold_detail::DropFlange(flat, id);
    // When neither way wrote a record they agree, and the result is empty.
    if (!reference || !id) return reference || id ? (id ? "only the export wrote one" : "only all at once wrote one") : "";
    // The export's own lines follow the outline in a plain figure (empty here).
    const std::string lines = "figure 7 flag 1 mark 0 reversed 0\nend\n";
    // The size test comes first because the unsigned subtraction would wrap on a shorter text.
    if (got.size() >= lines.size() && got.compare(got.size() - lines.size(), lines.size(), lines) == 0)
        got.resize(got.size() - lines.size());
    if (got == expected) return "";
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    // Backs up to the start of the line that differs. With "end\nfigure 1" against "end\nfigure
    // 2", at is 11, the newline is found at 3 and start is 4. Since start never exceeds at, it is
    // a valid position in both texts.
    const std::size_t from = expected.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t start = from == std::string::npos ? 0 : from + 1;
    return "all at once: " + expected.substr(start, 300) + "\nper bend: " + got.substr(start, 300);
}

}  // namespace foldtest
