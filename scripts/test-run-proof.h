// How a Windows test program proves to wine-own-desktop that its run finished.
//
// A test program that is ended from outside (the out-of-memory killer, a stray signal) gets
// whatever exit code Wine makes up for it, 0 among them, and one that ends mid-run by its own
// ExitProcess(0) gives 0 as well: neither code says the tests ran. So the runner names a file
// in the environment variable below, which it made empty; the test program's main, once its
// tests have run, writes "<its process id> <its result>" into it. A run without that line
// did not finish, whatever its exit code.
#pragma once

#define TEST_RUN_PROOF_VARIABLE L"QUORVANE_TEST_RUN_PROOF"
