/* An allocation counter, preloaded (LD_PRELOAD) into a program by the
 * long-run test. It counts every heap allocation and the bytes in use, and
 * at exit writes "allocations=N skipped=N frees=N live=BYTES peak=BYTES" to
 * the file named by VALDORIEL_ALLOC_OUT.
 *
 * VALDORIEL_ALLOC_SKIP=libX11.so:libxcb.so counts the allocations made from
 * inside those libraries apart, as "skipped" (they still count in live and
 * peak). With VALDORIEL_ALLOC_SHOW_AFTER=N it prints on standard error
 * where each counted allocation after the N-th comes from (at most 40), to
 * find one that should not be there. */
#define _GNU_SOURCE
#include <link.h>
#include <execinfo.h>
#include <malloc.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);
extern void __libc_free(void* block);

static atomic_ulong Allocations;
static atomic_ulong Skipped;
static atomic_ulong Frees;
static atomic_long Live;
static atomic_long Peak;
static long ShowAfter = -1;
static atomic_int Shown;
static _Thread_local int Inside;
static char SkipList[256];

/* The return addresses of the allocation being checked, and whether one of
 * them lies in a library of the skip list. */
struct Walk {
  void* frames[24];
  int count;
  int found;
};

static int InSkipped(struct dl_phdr_info* info, size_t size, void* data) {
  (void)size;
  struct Walk* walk = data;
  const char* name = strrchr(info->dlpi_name, '/');
  name = name != NULL ? name + 1 : info->dlpi_name;
  int listed = 0;
  for (const char* entry = SkipList; *entry != 0 && !listed;) {
    size_t length = strcspn(entry, ":");
    if (length > 0 && strncmp(name, entry, length) == 0) listed = 1;
    entry += length + (entry[length] == ':');
  }
  if (!listed) return 0;
  for (int h = 0; h < info->dlpi_phnum; ++h) {
    const ElfW(Phdr)* segment = &info->dlpi_phdr[h];
    if (segment->p_type != PT_LOAD) continue;
    uintptr_t start = info->dlpi_addr + segment->p_vaddr;
    for (int i = 2; i < walk->count; ++i) {
      uintptr_t at = (uintptr_t)walk->frames[i];
      if (at >= start && at < start + segment->p_memsz) walk->found = 1;
    }
  }
  return walk->found;
}

/* Whether the allocation comes from inside a library of the skip list. */
static int FromSkippedLibrary(void) {
  if (SkipList[0] == 0 || Inside) return 0;
  Inside = 1; /* backtrace may allocate the first time */
  struct Walk walk;
  walk.count = backtrace(walk.frames, 24);
  walk.found = 0;
  dl_iterate_phdr(InSkipped, &walk);
  Inside = 0;
  return walk.found;
}

static void Show(unsigned long number) {
  if (ShowAfter < 0 || (long)number <= ShowAfter || Inside || atomic_fetch_add(&Shown, 1) >= 40) return;
  Inside = 1;  /* backtrace may allocate the first time */
  void* frames[16];
  int count = backtrace(frames, 16);
  char line[64];
  int length = snprintf(line, sizeof line, "allocation %lu from:\n", number);
  if (write(2, line, (size_t)length) < 0) {}
  backtrace_symbols_fd(frames + 2, count - 2, 2);
  Inside = 0;
}

static void Gained(void* block) {
  if (block == NULL) return;
  long live = atomic_fetch_add(&Live, (long)malloc_usable_size(block)) + (long)malloc_usable_size(block);
  long peak = atomic_load(&Peak);
  while (live > peak && !atomic_compare_exchange_weak(&Peak, &peak, live)) {}
  if (FromSkippedLibrary()) {
    atomic_fetch_add(&Skipped, 1);
    return;
  }
  Show(atomic_fetch_add(&Allocations, 1) + 1);
}

static void Losing(void* block) {
  if (block == NULL) return;
  atomic_fetch_add(&Frees, 1);
  atomic_fetch_sub(&Live, (long)malloc_usable_size(block));
}

void* malloc(size_t size) {
  void* block = __libc_malloc(size);
  Gained(block);
  return block;
}

void* calloc(size_t count, size_t size) {
  void* block = __libc_calloc(count, size);
  Gained(block);
  return block;
}

void* realloc(void* block, size_t size) {
  if (block == NULL) return malloc(size);
  if (size == 0) {
    free(block);
    return NULL;
  }
  long before = (long)malloc_usable_size(block);
  void* moved = __libc_realloc(block, size);
  if (moved == NULL) return NULL;
  /* A reallocation counts as one allocation: the block may have moved. */
  atomic_fetch_sub(&Live, before);
  Gained(moved);
  return moved;
}

void* reallocarray(void* block, size_t count, size_t size) {
  if (size != 0 && count > (size_t)-1 / size) return NULL;
  return realloc(block, count * size);
}

void free(void* block) {
  Losing(block);
  __libc_free(block);
}

void* memalign(size_t alignment, size_t size) {
  void* block = __libc_memalign(alignment, size);
  Gained(block);
  return block;
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
  void* block = memalign(alignment, size);
  if (block == NULL) return 12; /* ENOMEM */
  *out = block;
  return 0;
}

void* valloc(size_t size) { return memalign((size_t)sysconf(_SC_PAGESIZE), size); }

void* pvalloc(size_t size) {
  size_t page = (size_t)sysconf(_SC_PAGESIZE);
  return memalign(page, (size + page - 1) / page * page);
}

__attribute__((constructor)) static void Start(void) {
  const char* after = getenv("VALDORIEL_ALLOC_SHOW_AFTER");
  if (after != NULL) ShowAfter = atol(after);
  const char* skip = getenv("VALDORIEL_ALLOC_SKIP");
  if (skip != NULL) snprintf(SkipList, sizeof SkipList, "%s", skip);
}

__attribute__((destructor)) static void Report(void) {
  const char* path = getenv("VALDORIEL_ALLOC_OUT");
  if (path == NULL) return;
  /* Read before fopen, which allocates. */
  unsigned long allocations = atomic_load(&Allocations);
  unsigned long skipped = atomic_load(&Skipped);
  unsigned long frees = atomic_load(&Frees);
  long live = atomic_load(&Live);
  long peak = atomic_load(&Peak);
  FILE* out = fopen(path, "w");
  if (out == NULL) return;
  fprintf(out, "allocations=%lu skipped=%lu frees=%lu live=%ld peak=%ld\n", allocations, skipped, frees,
          live, peak);
  fclose(out);
}
