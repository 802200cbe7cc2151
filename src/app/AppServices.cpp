#include "app/AppServices.h"

AppServices AppServices::system() {
    return {EditorServices::system(), LoginItem::system(), CapturePermission::system(),
            &HotKeys::system};
}
