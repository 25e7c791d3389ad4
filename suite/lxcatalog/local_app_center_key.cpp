#include <sys/stat.h>

#include "catalog_file.h"
#include "local_app_center.h"

namespace lxsuite::catalog {

LocalAppCenter::FileKey LocalAppCenter::currentKey() {
    FileKey key;
    key.path = catalogPath();
    struct stat st {};
    if (::stat(key.path.c_str(), &st) == 0) {
        key.exists = true;
        key.device = static_cast<uint64_t>(st.st_dev);
        key.inode = static_cast<uint64_t>(st.st_ino);
        key.size = static_cast<int64_t>(st.st_size);
        key.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return key;
}

}  // namespace lxsuite::catalog
