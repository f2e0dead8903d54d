#include "app/view/DravikDoc.h"

wxIMPLEMENT_DYNAMIC_CLASS(CDravikDoc, wxDocument);
