// The fixed-format text of an IGES file: its 80-column lines by section,
// and the free-format fields of the Global and Parameter data (field and
// record delimiters, Hollerith strings, D exponents).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imp {
class Impfile;
}

namespace imp::detail {

// The lines of a file, each exactly 80 columns: CR dropped, short lines
// padded with blanks, long ones cut; a file without line breaks is read as
// 80-byte records.
class IgesLines {
public:
    // Reads the rest of the file; false when it cannot be read.
    bool Load(Impfile& file);
    // Lines of a section (S, G, D, P, T) in file order.
    const std::vector<std::string>& Section(char letter) const;

private:
    std::vector<std::string> start_, global_, directory_, parameter_, terminate_, none_;
};

// Fields of one record of free-format data.
class IgesFields {
public:
    // Splits text (from `from` on) up to the record delimiter. False when
    // the text ends before it, or a Hollerith count runs past the end.
    bool Split(const std::string& text, std::size_t from, char field, char record);
    std::size_t Count() const { return fields_.size(); }
    std::size_t Position() const { return next_; }
    bool AtEnd() const { return next_ >= fields_.size(); }
    void Skip(std::size_t n = 1) { next_ += n; }
    // Empty fields and fields past the end give the default; a field that is
    // not a number gives the default too.
    bool Empty() const { return AtEnd() || fields_[next_].empty(); }
    long Int(long fallback = 0);
    double Real(double fallback = 0.0);
    // A Hollerith string (the text after nH); empty for an empty field.
    std::string String();

private:
    std::vector<std::string> fields_;
    std::vector<bool> hollerith_;
    std::size_t next_ = 0;
};

}  // namespace imp::detail
