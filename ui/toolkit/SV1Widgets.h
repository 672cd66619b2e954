// The skin's image widgets. For now the four logos: image buttons with a
// normal image only, whose click opens the maker's or the product's web
// page; owners may replace the click action.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/GenComponent.h"

// The maker's logo.
class VelmoraLogo : public GenImageButton {
public:
    VelmoraLogo();
};

// The product logo.
class SV1Logo : public GenImageButton {
public:
    SV1Logo();
};

// The maker's logo of the classic look.
class VelmoraClassicLogo : public GenImageButton {
public:
    VelmoraClassicLogo();
};

// The Jadeline logo.
class JDLLogo : public GenImageButton {
public:
    JDLLogo();
};
