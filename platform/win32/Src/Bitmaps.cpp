/*
 * Keeps 32-bit bitmaps in memory behind opaque handles, in one table shared by the whole process.
 * CreateDIBitmap adds an entry and DeleteObject removes it; the other functions look handles up
 * and work on the stored pixels. Each of them holds the table's lock while it touches an entry, so
 * calls from several threads do not interleave. An unknown or deleted handle gives false.
 */
#include "platform/win32/Win32Bitmaps.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace plat
{
	namespace
	{
		struct Bitmap
		{
			int Width = 0, Height = 0;
			// Row after row without padding: pixel (X, Y) is at Y * Width + X.
			std::vector<uint32_t> Pixels;
		};
		struct BitmapTable
		{
			std::mutex Lock;
			// Handles are never reused, so a stale one never names another bitmap.
			uintptr_t Next = 1;
			std::map<uintptr_t, Bitmap> Bitmaps;
		};
		BitmapTable& Table()
		{
			// Allocated once and never freed, so it stays usable while other static objects are
			// destroyed at exit.
			static BitmapTable* T = new BitmapTable();
			return *T;
		}
	}

	HBITMAP CreateDIBitmap(int Width, int Height, const uint32_t* Pixels)
	{
		// The limit is 2^28 pixels, or 1 GiB of pixel data; 16384 x 16384 just fits. The product
		// is checked in 64 bits because it could overflow an int.
		if (Width <= 0 || Height <= 0 || static_cast<uint64_t>(Width) * static_cast<uint64_t>(Height) > (1ull << 28)) return nullptr;
		// Filled before the lock is taken, so copying a large picture does not hold up other
		// threads.
		Bitmap B;
		B.Width = Width;
		B.Height = Height;
		const size_t Count = static_cast<size_t>(Width) * static_cast<size_t>(Height);
		if (Pixels) B.Pixels.assign(Pixels, Pixels + Count);
		else B.Pixels.assign(Count, 0);
		BitmapTable& T = Table();
		std::lock_guard<std::mutex> Guard(T.Lock);
		const uintptr_t Id = T.Next++;
		T.Bitmaps.emplace(Id, std::move(B));
		return reinterpret_cast<HBITMAP>(Id);
	}

	bool DeleteObject(HBITMAP Handle)
	{
		BitmapTable& T = Table();
		std::lock_guard<std::mutex> Guard(T.Lock);
		return T.Bitmaps.erase(reinterpret_cast<uintptr_t>(Handle)) != 0;
	}

	bool GetBitmapSize(HBITMAP Handle, int* Width, int* Height)
	{
		BitmapTable& T = Table();
		std::lock_guard<std::mutex> Guard(T.Lock);
		auto It = T.Bitmaps.find(reinterpret_cast<uintptr_t>(Handle));
		if (It == T.Bitmaps.end()) return false;
		if (Width) *Width = It->second.Width;
		if (Height) *Height = It->second.Height;
		return true;
	}

	bool GetBitmapPixel(HBITMAP Handle, int X, int Y, uint32_t* Pixel)
	{
		BitmapTable& T = Table();
		std::lock_guard<std::mutex> Guard(T.Lock);
		auto It = T.Bitmaps.find(reinterpret_cast<uintptr_t>(Handle));
		if (It == T.Bitmaps.end()) return false;
		const Bitmap& B = It->second;
		if (X < 0 || Y < 0 || X >= B.Width || Y >= B.Height) return false;
		if (Pixel) *Pixel = B.Pixels[static_cast<size_t>(Y) * static_cast<size_t>(B.Width) + static_cast<size_t>(X)];
		return true;
	}

	// Right and Bottom are exclusive. The rectangle is clipped to the bitmap, and one that lies
	// wholly outside changes nothing but still returns true.
	bool FillBitmapRect(HBITMAP Handle, int Left, int Top, int Right, int Bottom, uint32_t Pixel)
	{
		BitmapTable& T = Table();
		std::lock_guard<std::mutex> Guard(T.Lock);
		auto It = T.Bitmaps.find(reinterpret_cast<uintptr_t>(Handle));
		if (It == T.Bitmaps.end()) return false;
		Bitmap& B = It->second;
		const int X0 = std::max(Left, 0), Y0 = std::max(Top, 0);
		const int X1 = std::min(Right, B.Width), Y1 = std::min(Bottom, B.Height);
		for (int Y = Y0; Y < Y1; ++Y)
			for (int X = X0; X < X1; ++X) B.Pixels[static_cast<size_t>(Y) * static_cast<size_t>(B.Width) + static_cast<size_t>(X)] = Pixel;
		return true;
	}

	bool BitBlt(HBITMAP DestHandle, int X, int Y, int Width, int Height, HBITMAP SourceHandle, int SourceX, int SourceY)
	{
		BitmapTable& T = Table();
		std::lock_guard<std::mutex> Guard(T.Lock);
		auto D = T.Bitmaps.find(reinterpret_cast<uintptr_t>(DestHandle));
		auto S = T.Bitmaps.find(reinterpret_cast<uintptr_t>(SourceHandle));
		if (D == T.Bitmaps.end() || S == T.Bitmaps.end()) return false;
		// Copied first, so a bitmap copied onto itself reads its old pixels.
		const std::vector<uint32_t> From = S->second.Pixels;
		const int FromWidth = S->second.Width, FromHeight = S->second.Height;
		Bitmap& To = D->second;
		// Clipped up front in 64 bits, so no offset near the ends of int wraps past the checks.
		const int64_t Col0 = std::max<int64_t>({0, -int64_t(SourceX), -int64_t(X)});
		const int64_t Col1 = std::min<int64_t>({int64_t(Width), int64_t(FromWidth) - SourceX, int64_t(To.Width) - X});
		const int64_t Row0 = std::max<int64_t>({0, -int64_t(SourceY), -int64_t(Y)});
		const int64_t Row1 = std::min<int64_t>({int64_t(Height), int64_t(FromHeight) - SourceY, int64_t(To.Height) - Y});
		// An empty or negative range runs no iterations, so a copy clipped away entirely still
		// returns true.
		for (int64_t Row = Row0; Row < Row1; ++Row)
			for (int64_t Col = Col0; Col < Col1; ++Col)
				To.Pixels[static_cast<size_t>((Y + Row) * To.Width + X + Col)] = From[static_cast<size_t>((SourceY + Row) * FromWidth + SourceX + Col)];
		return true;
	}

	int LiveBitmapCount()
	{
		BitmapTable& T = Table();
		std::lock_guard<std::mutex> Guard(T.Lock);
		return static_cast<int>(T.Bitmaps.size());
	}
}
