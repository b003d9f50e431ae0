// Deflate streams of many zero bytes built without compressing them, for files whose content decodes to far more
// than the file holds.
#pragma once

#include <cstdint>
#include <string>

// A zlib stream of `zeros` zero bytes followed by `tail`, in one deflate block of the fixed codes: a literal zero,
// then copies of 258 bytes from one byte back, then the rest of the zeros and the tail as literals.
class FixedDeflate {
public:
    std::string Stream(uint64_t zeros, const std::string& tail) {
        out_ = "\x78\x01";
        Bits(1, 1); // the last block
        Bits(1, 2); // fixed codes
        uint32_t a = 1, b = 0;
        auto sum = [&](uint8_t byte, uint64_t times) {
            for (uint64_t k = 0; k < times; ++k) {
                a = (a + byte) % 65521;
                b = (b + a) % 65521;
            }
        };
        uint64_t left = zeros;
        if (left > 0) {
            Literal(0);
            --left;
        }
        while (left >= 258) {
            Code(0xC5, 8); // length 258
            Code(0, 5);    // distance 1
            left -= 258;
        }
        for (; left > 0; --left)
            Literal(0);
        sum(0, zeros);
        for (char c : tail) {
            Literal(uint8_t(c));
            sum(uint8_t(c), 1);
        }
        Code(0, 7); // end of block
        if (count_ > 0) out_.push_back(char(pending_));
        uint32_t adler = b << 16 | a;
        for (int shift = 24; shift >= 0; shift -= 8)
            out_.push_back(char(uint8_t(adler >> shift)));
        return out_;
    }

private:
    // Extra bits and block headers go least significant bit first.
    void Bits(uint32_t value, int n) {
        for (int k = 0; k < n; ++k)
            Push((value >> k) & 1);
    }
    // Huffman codes go most significant bit first.
    void Code(uint32_t code, int n) {
        for (int k = n - 1; k >= 0; --k)
            Push((code >> k) & 1);
    }
    void Literal(uint8_t c) {
        if (c < 144)
            Code(0x30 + c, 8);
        else
            Code(0x190 + (c - 144), 9);
    }
    void Push(uint32_t bit) {
        pending_ |= bit << count_;
        if (++count_ == 8) {
            out_.push_back(char(pending_));
            pending_ = 0;
            count_ = 0;
        }
    }
    std::string out_;
    uint32_t pending_ = 0;
    int count_ = 0;
};

inline std::string FlateOfZeros(uint64_t zeros, const std::string& tail) {
    return FixedDeflate().Stream(zeros, tail);
}
