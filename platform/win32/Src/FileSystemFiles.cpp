// Open files of the file manager, and overlapped reads served by one worker
// thread per file with pread, so that the caller only polls completion flags.
#include "platform/win32/Win32FileSystem.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace plat
{
	struct FsFile { int Fd; };

	FsFile* FsOpen(const char16_t* Path, int Flags)
	{
		const std::string P = ResolvePath(Path);
		if (P.empty()) return nullptr;
		int Mode = O_CLOEXEC;
		const bool W = (Flags & FS_Write) != 0;
		if (W) Mode |= (Flags & FS_Read) ? O_RDWR : O_WRONLY;
		else Mode |= O_RDONLY;
		if (W && (Flags & FS_Create)) Mode |= O_CREAT;
		if (W && (Flags & FS_NoReplace)) Mode |= O_CREAT | O_EXCL;
		if (W && (Flags & FS_Truncate)) Mode |= O_TRUNC;
		if (Flags & FS_NoFollow) Mode |= O_NOFOLLOW;
		const int Fd = open(P.c_str(), Mode, 0644);
		if (Fd < 0) return nullptr;
		struct stat St;
		if (fstat(Fd, &St) != 0 || S_ISDIR(St.st_mode)) { close(Fd); return nullptr; }
		if (Flags & FS_Append) lseek(Fd, 0, SEEK_END);
		return new FsFile{ Fd };
	}

	int64_t FsRead(FsFile* F, void* Data, size_t Bytes)
	{
		if (!F) return -1;
		size_t Done = 0;
		while (Done < Bytes)
		{
			const ssize_t N = read(F->Fd, static_cast<char*>(Data) + Done, Bytes - Done);
			if (N < 0) { if (errno == EINTR) continue; return -1; }
			if (N == 0) break;
			Done += static_cast<size_t>(N);
		}
		return static_cast<int64_t>(Done);
	}

	int64_t FsReadAt(FsFile* F, void* Data, size_t Bytes, uint64_t Offset)
	{
		if (!F || Offset > static_cast<uint64_t>(INT64_MAX)) return -1;
		size_t Done = 0;
		while (Done < Bytes)
		{
			const ssize_t N = pread(F->Fd, static_cast<char*>(Data) + Done, Bytes - Done, static_cast<off_t>(Offset + Done));
			if (N < 0) { if (errno == EINTR) continue; return -1; }
			if (N == 0) break;
			Done += static_cast<size_t>(N);
		}
		return static_cast<int64_t>(Done);
	}

	int64_t FsWrite(FsFile* F, const void* Data, size_t Bytes)
	{
		if (!F) return -1;
		size_t Done = 0;
		while (Done < Bytes)
		{
			const ssize_t N = write(F->Fd, static_cast<const char*>(Data) + Done, Bytes - Done);
			if (N < 0) { if (errno == EINTR) continue; return -1; }
			Done += static_cast<size_t>(N);
		}
		return static_cast<int64_t>(Done);
	}

	bool FsSync(FsFile* F)
	{
		if (!F) return false;
		while (fsync(F->Fd) != 0)
			if (errno != EINTR) return false;
		return true;
	}

	bool FsKeepPermissions(FsFile* F, const char16_t* Replaced)
	{
		if (!F) return false;
		const std::string P = ResolvePath(Replaced);
		struct stat St;
		if (P.empty() || lstat(P.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return true;
		return fchmod(F->Fd, (St.st_mode & 07777) | S_IWUSR) == 0;
	}

	bool FsSyncFolderOf(const char16_t* Path)
	{
		const std::string P = ResolvePath(Path);
		if (P.empty()) return false;
		const size_t Cut = P.rfind('/');
		const std::string Folder = Cut == std::string::npos ? std::string(".") : Cut == 0 ? std::string("/") : P.substr(0, Cut);
		const int Fd = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (Fd < 0) return false;
		bool Ok = true;
		while (fsync(Fd) != 0)
			if (errno != EINTR) { Ok = false; break; }
		close(Fd);
		return Ok;
	}

	bool FsSeek(FsFile* F, int64_t Pos) { return F && Pos >= 0 && lseek(F->Fd, Pos, SEEK_SET) == Pos; }
	int64_t FsTell(FsFile* F) { return F ? static_cast<int64_t>(lseek(F->Fd, 0, SEEK_CUR)) : -1; }

	int64_t FsSize(FsFile* F)
	{
		struct stat St;
		return F && fstat(F->Fd, &St) == 0 ? static_cast<int64_t>(St.st_size) : -1;
	}

	bool FsTruncate(FsFile* F, int64_t Size) { return F && Size >= 0 && ftruncate(F->Fd, Size) == 0; }

	bool FsClose(FsFile* F)
	{
		if (!F) return false;
		const bool Ok = close(F->Fd) == 0;
		delete F;
		return Ok;
	}

	// --- Overlapped reads ---------------------------------------------------

	namespace
	{
		enum ERequestState { REQ_Queued, REQ_Running, REQ_Done };
	}

	struct FsAsyncShared;

	struct FsAsyncRequest
	{
		std::shared_ptr<FsAsyncShared> Owner;
		void* Buffer = nullptr;
		uint64_t Offset = 0;
		size_t Bytes = 0;
		std::atomic<int> State{ REQ_Queued };
		std::atomic<int64_t> Result{ -1 };
	};

	struct FsAsyncShared
	{
		std::mutex Lock;
		std::condition_variable Wake;     // the worker waits for work
		std::condition_variable Finished; // owners wait for a running request
		std::deque<FsAsyncRequest*> Queue;
		FsAsyncRequest* Running = nullptr;
		int Fd = -1;
		bool Stop = false;
	};

	struct FsAsyncFile
	{
		std::shared_ptr<FsAsyncShared> Shared;
		std::thread Worker;
	};

	static void AsyncWorker(std::shared_ptr<FsAsyncShared> S)
	{
		std::unique_lock<std::mutex> Guard(S->Lock);
		for (;;)
		{
			S->Wake.wait(Guard, [&] { return S->Stop || !S->Queue.empty(); });
			if (S->Queue.empty()) return;
			FsAsyncRequest* R = S->Queue.front();
			S->Queue.pop_front();
			R->State = REQ_Running;
			S->Running = R;
			Guard.unlock();
			int64_t Done = 0;
			char* Dest = static_cast<char*>(R->Buffer);
			while (static_cast<size_t>(Done) < R->Bytes)
			{
				const ssize_t N = pread(S->Fd, Dest + Done, R->Bytes - static_cast<size_t>(Done), static_cast<off_t>(R->Offset + static_cast<uint64_t>(Done)));
				if (N < 0) { if (errno == EINTR) continue; Done = -1; break; }
				if (N == 0) break;
				Done += N;
			}
			Guard.lock();
			R->Result = Done;
			R->State = REQ_Done;
			S->Running = nullptr;
			S->Finished.notify_all();
		}
	}

	FsAsyncFile* FsOpenAsync(const char16_t* Path)
	{
		const std::string P = ResolvePath(Path);
		if (P.empty()) return nullptr;
		const int Fd = open(P.c_str(), O_RDONLY | O_CLOEXEC);
		if (Fd < 0) return nullptr;
		struct stat St;
		if (fstat(Fd, &St) != 0 || S_ISDIR(St.st_mode)) { close(Fd); return nullptr; }
		FsAsyncFile* F = new FsAsyncFile;
		F->Shared = std::make_shared<FsAsyncShared>();
		F->Shared->Fd = Fd;
		F->Worker = std::thread(AsyncWorker, F->Shared);
		return F;
	}

	FsAsyncRequest* FsReadAsync(FsAsyncFile* F, void* Buffer, uint64_t Offset, size_t Bytes)
	{
		if (!F || (!Buffer && Bytes) || Offset > static_cast<uint64_t>(INT64_MAX) - Bytes) return nullptr;
		FsAsyncRequest* R = new FsAsyncRequest;
		R->Owner = F->Shared;
		R->Buffer = Buffer;
		R->Offset = Offset;
		R->Bytes = Bytes;
		{
			std::lock_guard<std::mutex> Guard(F->Shared->Lock);
			F->Shared->Queue.push_back(R);
		}
		F->Shared->Wake.notify_one();
		return R;
	}

	bool FsRequestDone(const FsAsyncRequest* R) { return R && R->State.load() == REQ_Done; }
	int64_t FsRequestResult(const FsAsyncRequest* R) { return R && R->State.load() == REQ_Done ? R->Result.load() : -1; }

	// With the lock held: drops the queued requests (they complete as failed) and waits for the running one.
	static void CancelLocked(FsAsyncShared& S, std::unique_lock<std::mutex>& Guard)
	{
		for (FsAsyncRequest* R : S.Queue)
		{
			R->Result = -1;
			R->State = REQ_Done;
		}
		S.Queue.clear();
		S.Finished.wait(Guard, [&] { return S.Running == nullptr; });
	}

	void FsCancelAll(FsAsyncFile* F)
	{
		if (!F) return;
		std::unique_lock<std::mutex> Guard(F->Shared->Lock);
		CancelLocked(*F->Shared, Guard);
	}

	void FsFreeRequest(FsAsyncRequest* R)
	{
		if (!R) return;
		{
			FsAsyncShared& S = *R->Owner;
			std::unique_lock<std::mutex> Guard(S.Lock);
			for (auto It = S.Queue.begin(); It != S.Queue.end(); ++It)
				if (*It == R) { S.Queue.erase(It); break; }
			S.Finished.wait(Guard, [&] { return R->State.load() != REQ_Running; });
		}
		delete R;
	}

	void FsCloseAsync(FsAsyncFile* F)
	{
		if (!F) return;
		{
			std::unique_lock<std::mutex> Guard(F->Shared->Lock);
			CancelLocked(*F->Shared, Guard);
			F->Shared->Stop = true;
		}
		F->Shared->Wake.notify_all();
		F->Worker.join();
		close(F->Shared->Fd);
		F->Shared->Fd = -1;
		delete F;
	}
}
