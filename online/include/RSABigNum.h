// Multi-precision unsigned arithmetic of the RSA module: numbers are arrays of
// 32-bit digits, least significant first, with 64-bit intermediate products.
// Sizes are digit counts; every function works on the first Digits digits.
#pragma once

#include <cstdint>

namespace KVBigNum
{
using Digit = uint32_t;
using DoubleDigit = uint64_t;

enum : uint32_t
{
	MaxModulusBits = 1024,
	MaxDigits = MaxModulusBits / 32 + 1, // one more than a 1024-bit modulus needs
	MaxProductDigits = 2 * MaxDigits,
};

// Bytes are most significant first; missing high digits are zero.
void Decode(Digit* A, uint32_t Digits, const uint8_t* Bytes, uint32_t Length);
// Writes a fixed-length field, most significant first, left-padded with zeros.
void Encode(uint8_t* Bytes, uint32_t Length, const Digit* A, uint32_t Digits);

void Assign(Digit* A, const Digit* B, uint32_t Digits);
void AssignZero(Digit* A, uint32_t Digits);
void AssignDigit(Digit* A, Digit Value, uint32_t Digits);
// A = 2^Bit.
void Assign2Exp(Digit* A, uint32_t Bit, uint32_t Digits);

// A = B + C, returns the carry.
Digit Add(Digit* A, const Digit* B, const Digit* C, uint32_t Digits);
// A = B - C, returns the borrow.
Digit Sub(Digit* A, const Digit* B, const Digit* C, uint32_t Digits);
// A = B * C; A has 2 * Digits digits and may not overlap B or C.
void Mult(Digit* A, const Digit* B, const Digit* C, uint32_t Digits);
// A = B << Bits, Bits below 32; returns the bits shifted out.
Digit LShift(Digit* A, const Digit* B, uint32_t Bits, uint32_t Digits);
// A = B >> Bits, Bits below 32; returns the bits shifted out.
Digit RShift(Digit* A, const Digit* B, uint32_t Bits, uint32_t Digits);
// Quotient = C / D and Remainder = C mod D; C has CDigits digits (at most
// MaxProductDigits), D has DDigits (at most MaxDigits, not zero).
void Div(Digit* Quotient, Digit* Remainder, const Digit* C, uint32_t CDigits, const Digit* D, uint32_t DDigits);
// A = B mod C.
void Mod(Digit* A, const Digit* B, uint32_t BDigits, const Digit* C, uint32_t CDigits);
// A = B * C mod D.
void ModMult(Digit* A, const Digit* B, const Digit* C, const Digit* D, uint32_t Digits);
// A = B^C mod D (left to right, two exponent bits at a time).
void ModExp(Digit* A, const Digit* B, const Digit* C, uint32_t CDigits, const Digit* D, uint32_t DDigits);
// A = B^-1 mod C; B and C coprime.
void ModInv(Digit* A, const Digit* B, const Digit* C, uint32_t Digits);
// A = gcd(B, C).
void Gcd(Digit* A, const Digit* B, const Digit* C, uint32_t Digits);

int Cmp(const Digit* A, const Digit* B, uint32_t Digits);
bool IsZero(const Digit* A, uint32_t Digits);
uint32_t Bits(const Digit* A, uint32_t Digits);
uint32_t DigitCount(const Digit* A, uint32_t Digits);
// Remainder of A divided by one digit.
Digit ModDigit(const Digit* A, Digit Divisor, uint32_t Digits);
} // namespace KVBigNum
