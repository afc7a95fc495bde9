# What the install-tree and Debian package tests share, sourced with their arguments:
# BUILD_DIR APP_ID VERSION ICON_SIZE... become build_dir, app_id, version and sizes; Fail ends the
# test with its complaint.
build_dir=$1
app_id=$2
version=$3
shift 3
sizes=("$@")

Fail() {
    echo "FAIL: $*" >&2
    exit 1
}
