// The placement of a classic program's frame: the whole screen width, from
// the top edge down to a strip at the bottom as high as an icon, two text
// lines and a caption, written to WIN.INI as WORKAREA ("left,bottom,width,
// height", bottom counted up from the screen's bottom edge).
#pragma once

class ChildAppWindow;

namespace viewkit {

struct ScreenMetrics {
    int width = 0;
    int height = 0;
    int iconHeight = 0;
    int textHeight = 0;  // of "A" in the frame's device context
    int captionHeight = 0;
};

struct WorkArea {
    int left = 0, bottom = 0, width = 0, height = 0;
};

// The area for the metrics; its WORKAREA text is "%u,%u,%u,%u" of the four.
WorkArea WorkAreaFor(const ScreenMetrics& m);

// The metrics of the running display, the text measured in the frame.
ScreenMetrics CurrentScreenMetrics(ChildAppWindow& frame);

// Writes WORKAREA and places the frame there.
void SetWorkArea(ChildAppWindow& frame);
void SetWorkArea(ChildAppWindow& frame, const ScreenMetrics& m);

}  // namespace viewkit
