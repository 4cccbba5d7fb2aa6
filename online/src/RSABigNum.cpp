/*
 * Does multi-precision unsigned arithmetic on arrays of 32-bit digits, least significant digit
 * first. The modular routines rest on Div: Mod wraps it, ModMult feeds it the double-length
 * product from Mult, and ModExp repeats ModMult. Mult, Div and the routines built on them work in
 * local arrays and copy out last, so an output may be the same array as an input. The caller must
 * keep digit counts within the sizes of those arrays.
 */
#include "online/RSABigNum.h"

#include <cstring>

namespace KVBigNum
{
// Reads big-endian bytes from the end. A short input is zero-extended, and leading bytes that do
// not fit are dropped: 01 02 03 04 05 into two digits gives A[0] = 0x02030405 and A[1] = 1.
void Decode(Digit* A, uint32_t Digits, const uint8_t* Bytes, uint32_t Length)
{
	int64_t J = static_cast<int64_t>(Length) - 1;
	for (uint32_t I = 0; I < Digits; ++I)
	{
		Digit T = 0;
		for (uint32_t U = 0; J >= 0 && U < 32; --J, U += 8)
			T |= static_cast<Digit>(Bytes[J]) << U;
		A[I] = T;
	}
}

void Encode(uint8_t* Bytes, uint32_t Length, const Digit* A, uint32_t Digits)
{
	int64_t J = static_cast<int64_t>(Length) - 1;
	for (uint32_t I = 0; I < Digits && J >= 0; ++I)
	{
		const Digit T = A[I];
		for (uint32_t U = 0; J >= 0 && U < 32; --J, U += 8)
			Bytes[J] = static_cast<uint8_t>(T >> U);
	}
	for (; J >= 0; --J)
		Bytes[J] = 0;
}

void Assign(Digit* A, const Digit* B, uint32_t Digits)
{
	if (A != B && Digits)
		std::memmove(A, B, Digits * sizeof(Digit));
}

void AssignZero(Digit* A, uint32_t Digits)
{
	if (Digits)
		std::memset(A, 0, Digits * sizeof(Digit));
}

void AssignDigit(Digit* A, Digit Value, uint32_t Digits)
{
	AssignZero(A, Digits);
	if (Digits)
		A[0] = Value;
}

void Assign2Exp(Digit* A, uint32_t Bit, uint32_t Digits)
{
	AssignZero(A, Digits);
	if (Bit / 32 < Digits)
		A[Bit / 32] = static_cast<Digit>(1) << (Bit % 32);
}

Digit Add(Digit* A, const Digit* B, const Digit* C, uint32_t Digits)
{
	DoubleDigit Carry = 0;
	for (uint32_t I = 0; I < Digits; ++I)
	{
		const DoubleDigit Sum = static_cast<DoubleDigit>(B[I]) + C[I] + Carry;
		A[I] = static_cast<Digit>(Sum);
		Carry = Sum >> 32;
	}
	return static_cast<Digit>(Carry);
}

Digit Sub(Digit* A, const Digit* B, const Digit* C, uint32_t Digits)
{
	DoubleDigit Borrow = 0;
	for (uint32_t I = 0; I < Digits; ++I)
	{
		// A negative difference wraps in 64 bits and sets bit 32, which becomes the borrow: 0 - 1
		// stores 0xFFFFFFFF and borrows 1.
		const DoubleDigit Diff = static_cast<DoubleDigit>(B[I]) - C[I] - Borrow;
		A[I] = static_cast<Digit>(Diff);
		Borrow = (Diff >> 32) & 1;
	}
	return static_cast<Digit>(Borrow);
}

void Mult(Digit* A, const Digit* B, const Digit* C, uint32_t Digits)
{
	Digit T[MaxProductDigits];
	AssignZero(T, 2 * Digits);
	const uint32_t BDigits = DigitCount(B, Digits);
	const uint32_t CDigits = DigitCount(C, Digits);
	for (uint32_t I = 0; I < BDigits; ++I)
	{
		DoubleDigit Carry = 0;
		for (uint32_t J = 0; J < CDigits; ++J)
		{
			// The sum cannot overflow: (2^32 - 1)^2 + 2 * (2^32 - 1) is exactly 2^64 - 1.
			const DoubleDigit P = static_cast<DoubleDigit>(B[I]) * C[J] + T[I + J] + Carry;
			T[I + J] = static_cast<Digit>(P);
			Carry = P >> 32;
		}
		T[I + CDigits] = static_cast<Digit>(Carry);
	}
	Assign(A, T, 2 * Digits);
}

Digit LShift(Digit* A, const Digit* B, uint32_t Shift, uint32_t Digits)
{
	// With Shift 0, Back would be 32, and shifting a 32-bit digit by 32 is undefined in C++. For
	// the same reason Shift must stay below 32.
	if (Shift == 0)
	{
		Assign(A, B, Digits);
		return 0;
	}
	const uint32_t Back = 32 - Shift;
	Digit Carry = 0;
	for (uint32_t I = 0; I < Digits; ++I)
	{
		const Digit Value = B[I];
		A[I] = (Value << Shift) | Carry;
		Carry = Value >> Back;
	}
	return Carry;
}

Digit RShift(Digit* A, const Digit* B, uint32_t Shift, uint32_t Digits)
{
	if (Shift == 0)
	{
		Assign(A, B, Digits);
		return 0;
	}
	const uint32_t Back = 32 - Shift;
	Digit Carry = 0;
	for (uint32_t I = Digits; I-- > 0;)
	{
		const Digit Value = B[I];
		A[I] = (Value >> Shift) | Carry;
		Carry = Value << Back;
	}
	return Carry;
}

static uint32_t LeadingZeros(Digit Value)
{
	uint32_t Count = 0;
	for (Digit Mask = 0x80000000u; Mask && !(Value & Mask); Mask >>= 1)
		++Count;
	return Count;
}

void Div(Digit* Quotient, Digit* Remainder, const Digit* C, uint32_t CDigits, const Digit* D, uint32_t DDigits)
{
	Digit U[MaxProductDigits + 1];
	Digit V[MaxDigits];
	Digit Q[MaxProductDigits];
	const uint32_t N = DigitCount(D, DDigits);
	const uint32_t CUsed = DigitCount(C, CDigits);
	AssignZero(Q, CDigits);
	if (N == 0)
	{
		// Division by zero has no answer; give zeros rather than fault.
		if (Quotient)
			AssignZero(Quotient, CDigits);
		if (Remainder)
			AssignZero(Remainder, DDigits);
		return;
	}
	if (CUsed < N)
	{
		if (Remainder)
		{
			Digit R[MaxDigits];
			AssignZero(R, DDigits);
			Assign(R, C, CUsed);
			Assign(Remainder, R, DDigits);
		}
		if (Quotient)
			AssignZero(Quotient, CDigits);
		return;
	}

	// Scales both numbers so that the divisor's top bit is set, which keeps the quotient estimates
	// below close to the true digit. The quotient is unaffected, and the remainder is shifted back
	// at the end.
	const uint32_t Shift = LeadingZeros(D[N - 1]);
	U[CUsed] = LShift(U, C, Shift, CUsed);
	LShift(V, D, Shift, N);
	const uint32_t M = CUsed - N;
	const DoubleDigit Base = static_cast<DoubleDigit>(1) << 32;

	if (N == 1)
	{
		DoubleDigit Rest = 0;
		for (uint32_t J = CUsed + 1; J-- > 0;)
		{
			const DoubleDigit Value = (Rest << 32) | U[J];
			// At J = CUsed the value is below V[0], so its quotient digit is 0 and skipping it
			// when it lies outside Q loses nothing. For 100 / 7, Shift is 29, Q[0] is 14 and Rest
			// ends as 2 << 29, later shifted back to 2.
			if (J < CDigits)
				Q[J] = static_cast<Digit>(Value / V[0]);
			Rest = Value % V[0];
		}
		U[0] = static_cast<Digit>(Rest);
	}
	else
	{
		for (uint32_t J = M + 1; J-- > 0;)
		{
			const DoubleDigit Top = (static_cast<DoubleDigit>(U[J + N]) << 32) | U[J + N - 1];
			DoubleDigit QHat = Top / V[N - 1];
			DoubleDigit RHat = Top % V[N - 1];
			// Refines the estimate with the next digit of each number. Once RHat reaches 2^32 the
			// test can no longer succeed and RHat << 32 would overflow, hence the break.
			while (QHat >= Base || QHat * V[N - 2] > ((RHat << 32) | U[J + N - 2]))
			{
				--QHat;
				RHat += V[N - 1];
				if (RHat >= Base)
					break;
			}
			DoubleDigit Borrow = 0, Carry = 0;
			for (uint32_t I = 0; I < N; ++I)
			{
				const DoubleDigit P = QHat * V[I] + Carry;
				Carry = P >> 32;
				const DoubleDigit Diff = static_cast<DoubleDigit>(U[I + J]) - (P & 0xFFFFFFFFu) - Borrow;
				U[I + J] = static_cast<Digit>(Diff);
				Borrow = (Diff >> 32) & 1;
			}
			const DoubleDigit Diff = static_cast<DoubleDigit>(U[J + N]) - Carry - Borrow;
			U[J + N] = static_cast<Digit>(Diff);
			if (Diff >> 63)
			{
				// The estimate was one too large: add the divisor back.
				--QHat;
				DoubleDigit AddCarry = 0;
				for (uint32_t I = 0; I < N; ++I)
				{
					const DoubleDigit Sum = static_cast<DoubleDigit>(U[I + J]) + V[I] + AddCarry;
					U[I + J] = static_cast<Digit>(Sum);
					AddCarry = Sum >> 32;
				}
				U[J + N] = static_cast<Digit>(U[J + N] + AddCarry);
			}
			Q[J] = static_cast<Digit>(QHat);
		}
	}

	if (Remainder)
	{
		Digit R[MaxDigits];
		AssignZero(R, DDigits);
		RShift(R, U, Shift, N);
		Assign(Remainder, R, DDigits);
	}
	if (Quotient)
		Assign(Quotient, Q, CDigits);
}

void Mod(Digit* A, const Digit* B, uint32_t BDigits, const Digit* C, uint32_t CDigits)
{
	Div(nullptr, A, B, BDigits, C, CDigits);
}

void ModMult(Digit* A, const Digit* B, const Digit* C, const Digit* D, uint32_t Digits)
{
	Digit T[MaxProductDigits];
	Mult(T, B, C, Digits);
	Mod(A, T, 2 * Digits, D, Digits);
}

void ModExp(Digit* A, const Digit* B, const Digit* C, uint32_t CDigits, const Digit* D, uint32_t DDigits)
{
	Digit Powers[3][MaxDigits];
	Digit T[MaxDigits];
	Mod(Powers[0], B, DDigits, D, DDigits);
	ModMult(Powers[1], Powers[0], Powers[0], D, DDigits);
	ModMult(Powers[2], Powers[1], Powers[0], D, DDigits);
	AssignDigit(T, 1, DDigits);
	// 1 mod 1 is 0.
	if (DigitCount(D, DDigits) == 1 && D[0] == 1)
		T[0] = 0;

	// Scans the exponent from the top, two bits at a time: two squarings raise T to the fourth
	// power, then b, b^2 or b^3 is multiplied in unless the pair is 0. For exponent 13, binary 11
	// 01, T goes 1, b^3, b^12, b^13. A zero exponent skips the loop and leaves 1 mod d.
	const uint32_t Used = DigitCount(C, CDigits);
	for (uint32_t I = Used; I-- > 0;)
	{
		Digit Exponent = C[I];
		uint32_t ExponentBits = 32;
		if (I == Used - 1)
			while ((Exponent >> 30) == 0)
			{
				Exponent <<= 2;
				ExponentBits -= 2;
			}
		for (uint32_t J = 0; J < ExponentBits; J += 2, Exponent <<= 2)
		{
			ModMult(T, T, T, D, DDigits);
			ModMult(T, T, T, D, DDigits);
			const Digit Pair = Exponent >> 30;
			if (Pair)
				ModMult(T, T, Powers[Pair - 1], D, DDigits);
		}
	}
	Assign(A, T, DDigits);
}

// Extended Euclid that stores only the sizes of the coefficients and tracks their alternating sign
// in U1Sign. B and C must be coprime, or the result is no inverse. For B = 3 and C = 10 the loop
// runs three times, ends with U1 = 3 and a negative sign, and returns 10 - 3 = 7; 3 * 7 = 21 is 1
// mod 10.
void ModInv(Digit* A, const Digit* B, const Digit* C, uint32_t Digits)
{
	Digit Q[MaxDigits], T1[MaxDigits], T3[MaxDigits], U1[MaxDigits], U3[MaxDigits], V1[MaxDigits], V3[MaxDigits];
	Digit W[MaxProductDigits];
	AssignDigit(U1, 1, Digits);
	AssignZero(V1, Digits);
	Assign(U3, B, Digits);
	Assign(V3, C, Digits);
	int U1Sign = 1;
	while (!IsZero(V3, Digits))
	{
		Div(Q, T3, U3, Digits, V3, Digits);
		Mult(W, Q, V1, Digits);
		Add(T1, U1, W, Digits);
		Assign(U1, V1, Digits);
		Assign(V1, T1, Digits);
		Assign(U3, V3, Digits);
		Assign(V3, T3, Digits);
		U1Sign = -U1Sign;
	}
	if (U1Sign < 0)
		Sub(A, C, U1, Digits);
	else
		Assign(A, U1, Digits);
}

void Gcd(Digit* A, const Digit* B, const Digit* C, uint32_t Digits)
{
	Digit G[MaxDigits], H[MaxDigits], T[MaxDigits];
	Assign(G, B, Digits);
	Assign(H, C, Digits);
	while (!IsZero(H, Digits))
	{
		Mod(T, G, Digits, H, Digits);
		Assign(G, H, Digits);
		Assign(H, T, Digits);
	}
	Assign(A, G, Digits);
}

int Cmp(const Digit* A, const Digit* B, uint32_t Digits)
{
	for (uint32_t I = Digits; I-- > 0;)
	{
		if (A[I] > B[I])
			return 1;
		if (A[I] < B[I])
			return -1;
	}
	return 0;
}

bool IsZero(const Digit* A, uint32_t Digits)
{
	for (uint32_t I = 0; I < Digits; ++I)
		if (A[I])
			return false;
	return true;
}

uint32_t DigitCount(const Digit* A, uint32_t Digits)
{
	while (Digits > 0 && A[Digits - 1] == 0)
		--Digits;
	return Digits;
}

uint32_t Bits(const Digit* A, uint32_t Digits)
{
	const uint32_t Used = DigitCount(A, Digits);
	if (Used == 0)
		return 0;
	return (Used - 1) * 32 + (32 - LeadingZeros(A[Used - 1]));
}

Digit ModDigit(const Digit* A, Digit Divisor, uint32_t Digits)
{
	DoubleDigit Rest = 0;
	// Rest stays below Divisor, so Rest << 32 still fits in 64 bits. Divisor must not be zero.
	for (uint32_t I = Digits; I-- > 0;)
		Rest = ((Rest << 32) | A[I]) % Divisor;
	return static_cast<Digit>(Rest);
}
} // namespace KVBigNum
