<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi">
<context>
    <name>Global</name>
    <message>
        <source>AGREE_AND_CONTINUE</source>
        <translation>Chấp nhận và tiếp tục</translation>
    </message>
    <message>
        <source>AUTO_RUN_AT_STARTUP</source>
        <translation>Tự động chạy khi khởi động</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>Tắt</translation>
    </message>
    <message>
        <source>CURRENT_INSTALL_LOCATION</source>
        <translation>Vị trí cài đặt</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_ENOUGH</source>
        <translation>Ổ đĩa cục bộ của bạn không đủ dung lượng! Vui lòng giải phóng dung lượng ổ đĩa và thử lại.</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_EXIST</source>
        <translation>Ổ đĩa không tồn tại. Vui lòng chọn đúng ổ đĩa.</translation>
    </message>
    <message>
        <source>DOWNLOADING</source>
        <translation>Đang tải xuống và cài đặt...</translation>
    </message>
    <message>
        <source>DOWNLOAD_FAILED_TIPS</source>
        <translation>Tải xuống thất bại. Vui lòng kiểm tra cài đặt mạng và thử lại.</translation>
    </message>
    <message>
        <source>EXIT_INSTALL</source>
        <translation>Thoát</translation>
    </message>
    <message>
        <source>GAME_INSTALL_PATH_TOO_LONG</source>
        <translation>Đường dẫn đã chọn vượt quá giới hạn ký tự. Vui lòng chọn vị trí cài đặt khác.</translation>
    </message>
    <message>
        <source>HAS_READ_AND_AGREE</source>
        <translation>Tôi đã đọc và đồng ý với </translation>
    </message>
    <message>
        <source>HIGHER_VERSION_INSTALLED</source>
        <translation>Phiên bản mới nhất của trình khởi chạy đã được cài đặt trên máy này. Bạn có muốn mở không?</translation>
    </message>
    <message>
        <source>INSTALLED_CHKDIR_TIP</source>
        <translation>Đường dẫn này đã có trình khởi chạy. Vui lòng chọn đường dẫn khác.</translation>
    </message>
    <message>
        <source>INSTALL_CHKDIR_TIP</source>
        <translation>Trò chơi đã được cài đặt. Vui lòng không cài đặt lại.</translation>
    </message>
    <message>
        <source>INSTALL_CHKRUN_OK</source>
        <translation>Trình cài đặt phát hiện phần mềm cần cài đặt đang chạy! Vui lòng thoát chương trình trước khi cài đặt.</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_AVAIL</source>
        <translation>Dung lượng còn lại: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_REQUIRE</source>
        <translation>Dung lượng cần thiết: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_INSTALL</source>
        <translation>Tùy chỉnh</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALFILE</source>
        <translation>Chọn thư mục</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALPATH</source>
        <translation>Tệp cục bộ</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_SELECT</source>
        <translation>Chọn</translation>
    </message>
    <message>
        <source>INSTALL_DESCRIPTION</source>
        <translation>Trình khởi chạy Orsand</translation>
    </message>
    <message>
        <source>INSTALL_FAILED_TIPS</source>
        <translation>Cài đặt thất bại. Phần mềm diệt virus có thể đã chặn quá trình này. Vui lòng tạm thời tắt phần mềm đó và thử lại.</translation>
    </message>
    <message>
        <source>INSTALL_ING_TITLE</source>
        <translation>Đang cài đặt...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL</source>
        <translation>Cài đặt</translation>
    </message>
    <message>
        <source>INSTALL_INSTALLING</source>
        <translation>Đang cài đặt...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL_COMPLETE</source>
        <translation>Cài đặt hoàn tất</translation>
    </message>
    <message>
        <source>INSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>Chương trình bạn muốn cập nhật hiện đang chạy. Vui lòng đóng chương trình và thử lại.</translation>
    </message>
    <message>
        <source>INSTALL_LIC_AND</source>
        <translation>và</translation>
    </message>
    <message>
        <source>INSTALL_LIC_PRIVACY</source>
        <translation>Chính sách quyền riêng tư</translation>
    </message>
    <message>
        <source>INSTALL_LIC_READ</source>
        <translation>Tôi đã đọc và đồng ý với</translation>
    </message>
    <message>
        <source>INSTALL_LIC_USER</source>
        <translation>Điều khoản dịch vụ</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CANCEL</source>
        <translation>Hủy</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CONFIRM</source>
        <translation>Xác nhận</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_HINT</source>
        <translation>Thông báo</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_QUIT</source>
        <translation>Thoát cài đặt?</translation>
    </message>
    <message>
        <source>INSTALL_OPEN</source>
        <translation>Mở</translation>
    </message>
    <message>
        <source>INSTALL_OPEN_LAUNCHER</source>
        <translation> Mở </translation>
    </message>
    <message>
        <source>INSTALL_PRIVACY_CHECKBOX_TIPS</source>
        <translation>Vui lòng đọc và xác nhận rằng bạn đồng ý.</translation>
    </message>
    <message>
        <source>INSTALL_RECOVER</source>
        <translation>Cài đặt lại</translation>
    </message>
    <message>
        <source>INSTALL_RUN_LAUNCHER</source>
        <translation>Đang kích hoạt...</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE</source>
        <translation>Cập nhật</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE_COMPLETE</source>
        <translation>Cập nhật hoàn tất</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADING</source>
        <translation>Đang cập nhật...</translation>
    </message>
    <message>
        <source>KVQ_LAUNCHER_APP_NAME</source>
        <translation>Cindrath</translation>
    </message>
    <message>
        <source>REINSTALL</source>
        <translation>Cài đặt lại</translation>
    </message>
    <message>
        <source>RETRY</source>
        <translation> Thử lại </translation>
    </message>
    <message>
        <source>SELECT_INSTALL_PATH</source>
        <translation>Chọn đường dẫn cài đặt</translation>
    </message>
    <message>
        <source>UNINSTALL_BYE</source>
        <translation>TẠM BIỆT!</translation>
    </message>
    <message>
        <source>UNINSTALL_CANCEL</source>
        <translation>Để sau</translation>
    </message>
    <message>
        <source>UNINSTALL_CHKRUN_OK</source>
        <translation>Trình cài đặt phát hiện phần mềm cần gỡ cài đặt vẫn đang chạy! Vui lòng thoát chương trình trước khi gỡ cài đặt.</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_GAME</source>
        <translation>Xóa tài nguyên trò chơi</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_USERDATA</source>
        <translation>Xóa dữ liệu người dùng</translation>
    </message>
    <message>
        <source>UNINSTALL_DESCRIPTION</source>
        <translation>Giữ lại để vào trò chơi nhanh chóng và nhận đặc quyền riêng của nền tảng.</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_INFO</source>
        <translation>Hẹn gặp lại lần sau!</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_TITLE</source>
        <translation>Gỡ cài đặt hoàn tất</translation>
    </message>
    <message>
        <source>UNINSTALL_INFO</source>
        <translation>Mình còn chưa kịp chia sẻ hết với bạn...</translation>
    </message>
    <message>
        <source>UNINSTALL_ING_INFO</source>
        <translation>Cảm ơn vì quãng thời gian chúng ta đã bên nhau... </translation>
    </message>
    <message>
        <source>UNINSTALL_ING_TITLE</source>
        <translation>Đang gỡ cài đặt...</translation>
    </message>
    <message>
        <source>UNINSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>Chương trình bạn muốn gỡ cài đặt hiện đang chạy. Vui lòng đóng chương trình và thử lại.</translation>
    </message>
    <message>
        <source>UNINSTALL_TITLE</source>
        <translation>Bạn có chắc chắn muốn gỡ cài đặt %s không?</translation>
    </message>
    <message>
        <source>UNINSTALL_UNINS</source>
        <translation>GỠ CÀI ĐẶT</translation>
    </message>
    <message>
        <source>Cindrath Launcher</source>
        <translation>Trình khởi chạy Cindrath</translation>
    </message>
    <message>
        <source>Cindrath Launcher Beta</source>
        <translation>Trình khởi chạy Cindrath Beta</translation>
    </message>
    <message>
        <source>Cindrath Launcher Dev</source>
        <translation>Trình khởi chạy Cindrath (Phát triển)</translation>
    </message>
    <message>
        <source>Orsand Launcher</source>
        <translation>Trình khởi chạy Orsand</translation>
    </message>
    <message>
        <source>Orsand Launcher Beta</source>
        <translation>Trình khởi chạy Orsand Beta</translation>
    </message>
    <message>
        <source>Orsand Launcher Dev</source>
        <translation>Trình khởi chạy Orsand (Phát triển)</translation>
    </message>
    <message>
        <source>Orsand Launcher CN</source>
        <translation>Trình khởi chạy Orsand (Trung Quốc)</translation>
    </message>
</context>
</TS>
