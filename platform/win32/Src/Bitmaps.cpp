#include "platform/win32/Win32Bitmaps.h"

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
			static BitmapTable* T = new BitmapTable();
			return *T;
		}
	}

	HBITMAP CreateDIBitmap(int Width, int Height, const uint32_t* Pixels)
	{
		if (Width <= 0 || Height <= 0 || static_cast<uint64_t>(Width) * static_cast<uint64_t>(Height) > (1ull << 28)) return nullptr;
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

	int LiveBitmapCount()
	{
		BitmapTable& T = Table();
		std::lock_guard<std::mutex> Guard(T.Lock);
		return static_cast<int>(T.Bitmaps.size());
	}
}
