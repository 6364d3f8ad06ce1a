/*
 * Turns good packets and table texts into damaged ones, with all randomness taken from one
 * generator. Below makes the basic draw, and the choices, bytes and noise are built on it, so the
 * order of calls decides the result as much as the seed does. Mutate edits raw bytes, while
 * MutateTable edits single cells and hands a quarter of its texts to Mutate. Both work on their
 * own copy, so the caller's good input stays intact.
 */
#pragma once

#include "PacketWriter.h"

#include <random>
#include <string>

// Damages good inputs. The same seed gives the same damage.
class cMutator
{
public:
    explicit cMutator(uint32_t seed) : m_random(seed) {}

    // Gives 0 to limit - 1. The limit must not be 0, as it is the divisor.
    size_t Below(size_t limit) { return m_random() % limit; }
    bool OneIn(size_t chances) { return Below(chances) == 0; }

    // The list must not be empty and must outlive the returned reference.
    template <typename List>
    const auto& Pick(const List& list)
    {
        return list[Below(std::size(list))];
    }

    // Mostly the values that counts, conditions and the framing care about.
    uint8_t Byte()
    {
        // Repeats are weights: 0, 1 and 0xFF each fill two of the sixteen places.
        static constexpr uint8_t kTelling[] = {0, 0,  1,    1,    2,    3,    6,    7,
                                               8, 16, 0x7D, 0x7E, 0x7F, 0x80, 0xFF, 0xFF};
        return OneIn(3) ? static_cast<uint8_t>(m_random()) : Pick(kTelling);
    }

    Bytes Noise(size_t size)
    {
        Bytes bytes(size);
        for (uint8_t& byte : bytes)
            byte = Byte();
        return bytes;
    }

    // Makes one to four edits and stops early once nothing is left, so the result may be empty.
    Bytes Mutate(Bytes bytes)
    {
        for (size_t edits = 1 + Below(4); edits != 0 && !bytes.empty(); --edits)
        {
            const auto at = bytes.begin() + static_cast<ptrdiff_t>(Below(bytes.size()));
            // The end may equal the start or the end of the data: with 10 bytes and a start of 7
            // it is 7 to 10. The start itself is always a real byte.
            const auto end = at + static_cast<ptrdiff_t>(Below(static_cast<size_t>(bytes.end() - at) + 1));
            switch (Below(8))
            {
            case 0:
                bytes.erase(at, OneIn(2) ? end : bytes.end());
                break;
            case 1: {
                // The range is copied first, because a vector cannot insert a range of itself.
                const Bytes piece = OneIn(2) ? Bytes(at, end) : Noise(Below(OneIn(200) ? 17000 : 24));
                bytes.insert(at, piece.begin(), piece.end());
                break;
            }
            case 2:
                *at ^= static_cast<uint8_t>(1 << Below(8));
                break;
            // Five of the eight draws land here, so overwriting one byte is the commonest edit.
            default:
                *at = Byte();
            }
        }
        return bytes;
    }

    // Replaces numbers and operators, which leaves most rows well-formed enough to reach the parser.
    std::string MutateTable(std::string text)
    {
        static constexpr const char* kTelling[] = {"-1",
                                                   "-2",
                                                   "32",
                                                   "33",
                                                   "64",
                                                   "0x7FFFFFFF",
                                                   "4294967295",
                                                   "2147483647",
                                                   "-2147483648",
                                                   "133120",
                                                   "9223372036854775807",
                                                   "-9223372036854775808",
                                                   "010",
                                                   "",
                                                   "%s%n"};
        static constexpr const char* kOperators[] = {"+",  "-",  "*",  "/",   "%",  "f/",
                                                     "f%", "f*", "!%", "f!%", "f<", "max"};
        if (OneIn(4))
        {
            const Bytes bytes = Mutate({text.begin(), text.end()});
            // One in eight of these texts gets a UTF-16 byte-order mark in front, in either order.
            return (OneIn(8) ? (OneIn(2) ? "\xFF\xFE" : "\xFE\xFF") : "") +
                   std::string(bytes.begin(), bytes.end());
        }
        for (size_t edits = 1 + Below(3); edits != 0; --edits)
        {
            const bool number = !OneIn(5);
            // Searches from a random place, so the text must not be empty. In 5^'word'^12^0, a
            // search that stops at the first caret passes over the quoted name and replaces the
            // 12.
            const size_t from = text.find_first_of(number ? "^\n" : " ", Below(text.size()));
            const size_t start = number ? text.find_first_of("-0123456789", from) : from + 1;
            // Both are tested, because npos + 1 wraps to 0 and would pass for a valid start.
            if (from == text.npos || start == text.npos)
                continue;
            // Without a delimiter the length is larger than the rest of the text, and replace cuts
            // it to fit.
            const size_t length = text.find_first_of(" ^\"\n", start) - start;
            text.replace(start, length,
                         !number    ? Pick(kOperators)
                         : OneIn(3) ? Pick(kTelling)
                                    : std::to_string(Below(20)));
        }
        return text;
    }

private:
    std::mt19937 m_random;
};
