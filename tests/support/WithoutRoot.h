#pragma once
// Root passes every permission check, so a test of an unwritable folder that
// runs as root (as CI does) would watch the write succeed. RunWithoutRoot
// runs such a test's steps as a user the permission bits bind.
#include <functional>
#include <string>

// Runs `steps` as the owner of everything below `home` (the test's sandbox).
// Not root: right here. Root: `home` is handed to the user "nobody", and a
// forked child that has become nobody runs the steps; its failed
// expectations print as usual and fail the calling test through its exit
// status. Whatever the steps change in memory stays in that child: only
// files carry over. False, with the steps not run, when root cannot become
// nobody here (or nobody cannot reach `home`).
bool RunWithoutRoot(const std::string& home, const std::function<void()>& steps);
