// CommandPictures.h - the 32 x 32 pictures of the main window's commands, and the
// application icon.
#pragma once

#include <QIcon>

enum class TCommand { Add, Remove, Create, Clear, Save, Load, About, Exit };

// The picture of `command`: from the desktop's icon theme when that theme has a picture
// for every command, so that the set stays of one kind; otherwise the program's own
// pictures, drawn at 32 x 32 (resources ":/commands/<Name>.png") and at 64 x 64 for a
// scale factor of 2 (":/commands/<Name>@2x.png"). Never an empty icon.
QIcon CommandPicture(TCommand command);

// True when the pictures come from the desktop's icon theme.
bool CommandPicturesFromTheme();

// The application icon: the icon theme's (named ApplicationId) when Pagelark is
// installed, otherwise the program's own copy at 16, 24, 32, 48, 64, 128 and 256 px
// (resources ":/icon/<N>.png"). Never an empty icon.
QIcon ApplicationIcon();
