// The words of one NC program line: an address (one or more letters, "MT/"
// with its slash) and the number written after it, if any.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gcodehelper {

struct Word {
    std::string address;    // upper case
    std::uint64_t key = 0;  // AddressKey(address)
    bool hasValue = false;  // a number followed the address
    bool hasPoint = false;  // the number was written with a decimal point
    double value = 0.0;     // the number as written ("0012" reads 12)
};

// An upper-case address of up to eight characters packed into one number,
// so that addresses compare as integers; 0 for a longer (or empty) one,
// which is compared as text.
std::uint64_t AddressKey(std::string_view upperAddress);

// Splits a line into words. Text in parentheses and everything after ';' are
// comments; blanks may stand between an address and its number; characters
// that start no word ('%', '/', '=', a bare number) are passed over. Letters
// are read without regard to case. Numbers have no exponent: 'E' is an
// address in NC programs.
std::vector<Word> SplitWords(std::string_view line);

// Upper-cased copy of an address text.
std::string UpperAddress(std::string_view address);

}  // namespace gcodehelper
