#pragma once

/// Registers the built-in images and sounds. They live in a static library, whose resource
/// initialiser the linker drops unless something calls it; safe to call more than once.
void InitMediaResources();
