#include "apps/sheetsolver/display/hidden/tests/HiddenTestParts.h"

#include <cstdio>

#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/PartTextReader.h"
#include "platform/core/Crt.h"

namespace hiddentest {

const char* const kPlate = R"(Part { 1
  1.5
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0 0 0 1
    0 0 0 1
    0
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 80 0 }
        Line2d { 80 0 0 50 }
        Line2d { 80 50 -80 0 }
        Line2d { 0 50 0 -50 }
      }
      Loop2d { 1 0
        Line2d { 10 20 0 10 }
        Line2d { 10 30 20 0 }
        Line2d { 30 30 0 -10 }
        Line2d { 30 20 -20 0 }
      }
      Loop2d { 1 0
        Arc2d { 60 25 5 0 6.283185307179586 }
      }
    }
  }
}
)";

const char* const kLPart = R"(Part { 1
  1.5
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0 0 0 1
    0 0 0 1
    0
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 80 0 }
        Line2d { 80 0 0 50 }
        Line2d { 80 50 -80 0 }
        Line2d { 0 50 0 -50 }
      }
    }
  }
  Flange { 2 1
    0 0 0 -1
    80 0 0 -1
    1
    Bend { 1.5707963267948966 0 2 1 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 30 0 }
        Line2d { 30 0 0 50 }
        Line2d { 30 50 -30 0 }
        Line2d { 0 50 0 -50 }
      }
    }
  }
}
)";

const char* const kZPart = R"(Part { 1
  1.5
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0 0 0 1
    0 0 0 1
    0
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 80 0 }
        Line2d { 80 0 0 50 }
        Line2d { 80 50 -80 0 }
        Line2d { 0 50 0 -50 }
      }
    }
  }
  Flange { 2 1
    0 0 0 -1
    80 0 0 -1
    1
    Bend { 1.5707963267948966 0 2 1 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 30 0 }
        Line2d { 30 0 0 50 }
        Line2d { 30 50 -30 0 }
        Line2d { 0 50 0 -50 }
      }
    }
  }
  Flange { 3 2
    0 0 0 -1
    30 0 0 -1
    1
    Bend { -1.5707963267948966 0 2 1 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 40 0 }
        Line2d { 40 0 0 50 }
        Line2d { 40 50 -40 0 }
        Line2d { 0 50 0 -50 }
      }
    }
  }
}
)";

const char* const kCrossingPart = R"(Part { 1
  1
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0 0 0 1
    0 0 0 1
    0
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 80 0 }
        Line2d { 80 0 0 50 }
        Line2d { 80 50 -80 0 }
        Line2d { 0 50 0 -50 }
      }
    }
  }
  Flange { 2 1
    0 0 0 -1
    80 0 0 -1
    1
    Bend { -0.7853981633974483 0 1 1 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 20 0 }
        Line2d { 20 0 0 50 }
        Line2d { 20 50 -20 0 }
        Line2d { 0 50 0 -50 }
      }
    }
  }
  Flange { 3 2
    0 0 0 -1
    20 0 0 -1
    1
    Bend { 2.356194490192345 0 1 1 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 40 0 }
        Line2d { 40 0 0 50 }
        Line2d { 40 50 -40 0 }
        Line2d { 0 50 0 -50 }
      }
    }
  }
}
)";

std::string PlainPlate(double thickness) {
    std::string s = "Part { 1\n  " + plat::FormatC("%.6f", thickness) + "\n  0 0 0  0 0 1  1 0 0\n";
    s += R"(  Flange { 1 0
    0 0 0 1
    0 0 0 1
    0
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 80 0 }
        Line2d { 80 0 0 50 }
        Line2d { 80 50 -80 0 }
        Line2d { 0 50 0 -50 }
      }
    }
  }
}
)";
    return s;
}

std::string Stair(int bends) {
    std::string s = "Part { 1\n  1\n  0 0 0  0 0 1  1 0 0\n";
    for (int i = 0; i <= bends; ++i) {
        s += plat::FormatC("  Flange { %d %d\n", i + 1, i);
        if (i == 0) {
            s += "    0 0 0 1\n    0 0 0 1\n    0\n    Bend { 0 0 0 0 0.44 }\n";
        } else {
            s += "    0 0 0 -1\n    10 0 0 -1\n    1\n";
            s += plat::FormatC("    Bend { %.16f 0 1 1 0.44 }\n", (i % 2 ? 1 : -1) * 1.5707963267948966);
        }
        s += R"(    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 10 0 }
        Line2d { 10 0 0 20 }
        Line2d { 10 20 -10 0 }
        Line2d { 0 20 0 -20 }
      }
    }
  }
)";
    }
    s += "}\n";
    return s;
}

bool LoadText(PartModel& part, const std::string& text) {
    std::FILE* f = std::tmpfile();
    if (!f) return false;
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    if (!part.ModelDb()) part.SetModelDb(nullptr);
    if (!part.FlatDb()) part.SetFlatDb(nullptr);
    int result;
    {
        PartTextReader reader(&part);
        result = reader.Load(f);
    }
    std::fclose(f);
    return result == 0;
}

}  // namespace hiddentest
