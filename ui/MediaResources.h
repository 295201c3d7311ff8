#pragma once

class QIcon;
class QString;

/// Registers the built-in images and sounds. They live in a static library, whose resource
/// initialiser the linker drops unless something calls it; safe to call more than once.
void InitMediaResources();

/// The icon of a built-in image (a file name under :/Resource/Images/), decoded once and
/// shared by every button that shows it. From the GUI thread only.
QIcon ImageIcon(const QString &FileName);
