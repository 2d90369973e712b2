// The shared tool bar pictures (see ToolbarPictures.h).
#include "platform/win/ToolbarPictures.h"

namespace win {

// Maps a ToolCommand to drawing data: fifteen strings of sixteen letters, top row first, one
// letter per pixel. Each case owns a function-local static vector, so a picture is built on the
// first request for that command and later calls return the same object. Callers get a const
// reference that stays valid until static destruction at program exit, and they need no copy. The
// switch has a case for each of the eight enumerators and no default, so a value outside them
// falls through to an empty vector at the end.
const std::vector<std::string>& ToolbarPicture(ToolCommand command) {
    switch (command) {
    case ToolCommand::Open: {  // Opening a file: an open folder
        // Initialization of a local static runs once even if several threads ask at the same
        // moment, and the vector is not changed afterwards. The letter o appears in this picture
        // alone, so recolouring it touches no other one.
        static const std::vector<std::string> rows = {
            "................",
            "................",
            "................",
            "................",
            ".kkkkk..........",
            "kkkkkkkkkkkkk...",
            "kwwwwwwwwwwwk...",
            "kyyyyyyyyyyyk...",
            "kyykkkkkkkkkkkkk",
            "kykoooooooooooko",
            "kykoooooooooook.",
            "kkoooooooooook..",
            "kkooooooooookk..",
            "kkkkkkkkkkkkk...",
            "................",
        };
        return rows;
    }
    case ToolCommand::SaveAs: {  // Saving under a new name: a diskette and a pen
        // The pen overlaps the diskette: its left edge moves one column left per row, from column
        // 13 in row 1 to column 7 in row 7. From row 5 on it covers the diskette's right edge in
        // column 10, so shifting either shape means redrawing those rows.
        static const std::vector<std::string> rows = {
            "..............k.",
            ".............kyy",
            "............kyyk",
            "kkkkkkkkkkkkyyk.",
            "knkwwwwwknkyyk..",
            "knkgggggkkyyk...",
            "knkwwwwwkyyk....",
            "knkggggkyyk.....",
            "knkkkkkkknk.....",
            "knnkkkkknnk.....",
            "knnknngknnk.....",
            "knnknngknnk.....",
            "knnknngknnk.....",
            "kkkkkkkkkkk.....",
            "................",
        };
        return rows;
    }
    case ToolCommand::Print: {  // Printing: a printer
        // The two e pixels in row 8, columns 11 and 12, are the sole use of that letter in these
        // pictures.
        static const std::vector<std::string> rows = {
            "................",
            "....kkkkkkkk....",
            "....kwwwwwwk....",
            "....kggggggk....",
            "....kwwwwwwk....",
            ".kkkkkkkkkkkkkk.",
            ".kwwwwwwwwwwwwk.",
            ".kggggggggggggk.",
            ".kgggggggggeegk.",
            ".kggggggggggggk.",
            ".kkkkkkkkkkkkkk.",
            "...kwwwwwwwwk...",
            "...kggggggggk...",
            "...kkkkkkkkkk...",
            "................",
        };
        return rows;
    }
    case ToolCommand::ZoomIn: {  // Zooming in: a magnifier with a plus
        // The plus fills columns 4 to 8 of row 6 and column 6 of rows 4 to 8. Outside rows 4 to 8
        // this picture equals the ZoomAll one, so a change to the lens rim or handle belongs in
        // both.
        static const std::vector<std::string> rows = {
            "................",
            ".....kkk........",
            "...kkkkkkk......",
            "..kkwwwwwkk.....",
            "..kwwwnwwwk.....",
            ".kkwwwnwwwkk....",
            ".kkwnnnnnwkk....",
            ".kkwwwnwwwkk....",
            "..kwwwnwwwk.....",
            "..kkwwwwwkk.....",
            "...kkkkkkmm.....",
            ".....kkk..mm....",
            "...........mm...",
            "............mm..",
            ".............k..",
        };
        return rows;
    }
    case ToolCommand::ZoomAll: {  // Showing everything: a magnifier over a whole frame
        static const std::vector<std::string> rows = {
            "................",
            ".....kkk........",
            "...kkkkkkk......",
            "..kkwwwwwkk.....",
            "..kwnnnnnwk.....",
            ".kkwnwwwnwkk....",
            ".kkwnwwwnwkk....",
            ".kkwnwwwnwkk....",
            "..kwnnnnnwk.....",
            "..kkwwwwwkk.....",
            "...kkkkkkmm.....",
            ".....kkk..mm....",
            "...........mm...",
            "............mm..",
            ".............k..",
        };
        return rows;
    }
    case ToolCommand::Inch: {  // Inch units: a rule marked in
        // The rule takes rows 9 to 14, as in the Metric picture, so the two line up when shown
        // side by side. Here the marks stand three columns apart (2, 5, 8, 11, 14) and two rows
        // deep.
        static const std::vector<std::string> rows = {
            "................",
            "................",
            ".....n..........",
            "........nn......",
            ".....n..n.n.....",
            ".....n..n.n.....",
            ".....n..n.n.....",
            "................",
            "................",
            "kkkkkkkkkkkkkkkk",
            "kykyykyykyykyykk",
            "kykyykyykyykyykk",
            "kyyyyyyyyyyyyyyk",
            "kyyyyyyyyyyyyyyk",
            "kkkkkkkkkkkkkkkk",
        };
        return rows;
    }
    case ToolCommand::Metric: {  // Millimetre units: a rule marked mm
        // Marks stand two columns apart and one row deep, closer than on the inch rule, and the
        // body uses c instead of y.
        static const std::vector<std::string> rows = {
            "................",
            "................",
            "................",
            "..nnnn...nnnn...",
            "..n.n.n..n.n.n..",
            "..n.n.n..n.n.n..",
            "..n.n.n..n.n.n..",
            "..n.n.n..n.n.n..",
            "................",
            "kkkkkkkkkkkkkkkk",
            "kkckckckckckckck",
            "kcccccccccccccck",
            "kcccccccccccccck",
            "kcccccccccccccck",
            "kkkkkkkkkkkkkkkk",
        };
        return rows;
    }
    case ToolCommand::Inquire: {  // Inquiring: the pointer on a line, asking
        // The line runs down one column per row from row 1 to row 13; the pointer hides it in rows
        // 8 to 10.
        static const std::vector<std::string> rows = {
            "................",
            "............nn..",
            "...........nn...",
            "..........nn....",
            ".........nn.....",
            "...k....nn......",
            "...kk..nn.......",
            "...kwknn....r...",
            "...kwwk....rr...",
            "...kwwwk.....r..",
            "...kwwwwk...r...",
            "..nkwwkkk.......",
            ".nnkk.kwk...r...",
            "nn.k...kwk......",
            ".......kk.......",
        };
        return rows;
    }
    }
    // Reached for a value cast from outside the enumeration, such as 8 when Inquire is 7. The
    // result has no rows, so a caller must check the size before indexing.
    static const std::vector<std::string> none;
    return none;
}

}  // namespace win
