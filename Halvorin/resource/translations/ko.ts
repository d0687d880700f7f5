<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko">
<context>
    <name>Global</name>
    <message>
        <source>AGREE_AND_CONTINUE</source>
        <translation>동의하고 계속</translation>
    </message>
    <message>
        <source>AUTO_RUN_AT_STARTUP</source>
        <translation>시작 시 자동 실행</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>사용 안 함</translation>
    </message>
    <message>
        <source>CURRENT_INSTALL_LOCATION</source>
        <translation>설치 위치</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_ENOUGH</source>
        <translation>로컬 디스크 공간이 부족합니다! 디스크 공간을 확보한 후 다시 시도해 주세요.</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_EXIST</source>
        <translation>디스크가 존재하지 않습니다. 올바른 디스크를 선택해 주세요.</translation>
    </message>
    <message>
        <source>DOWNLOADING</source>
        <translation>다운로드 및 설치 중...</translation>
    </message>
    <message>
        <source>DOWNLOAD_FAILED_TIPS</source>
        <translation>다운로드에 실패했습니다. 네트워크 설정을 확인한 후 다시 시도해 주세요.</translation>
    </message>
    <message>
        <source>EXIT_INSTALL</source>
        <translation>종료</translation>
    </message>
    <message>
        <source>GAME_INSTALL_PATH_TOO_LONG</source>
        <translation>선택한 경로가 글자 수 제한을 초과합니다. 다른 설치 위치를 선택해 주세요.</translation>
    </message>
    <message>
        <source>HAS_READ_AND_AGREE</source>
        <translation>다음 내용을 읽고 동의합니다: </translation>
    </message>
    <message>
        <source>HIGHER_VERSION_INSTALLED</source>
        <translation>최신 런처가 이미 이 컴퓨터에 설치되어 있습니다. 실행하시겠습니까?</translation>
    </message>
    <message>
        <source>INSTALLED_CHKDIR_TIP</source>
        <translation>이 경로에 이미 런처가 있습니다. 다른 경로를 선택해 주세요.</translation>
    </message>
    <message>
        <source>INSTALL_CHKDIR_TIP</source>
        <translation>게임이 이미 설치되어 있습니다. 다시 설치하지 마세요.</translation>
    </message>
    <message>
        <source>INSTALL_CHKRUN_OK</source>
        <translation>설치하려는 소프트웨어가 실행 중인 것으로 감지되었습니다! 설치하기 전에 프로그램을 종료해 주세요.</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_AVAIL</source>
        <translation>남은 공간: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_REQUIRE</source>
        <translation>필요한 공간: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_INSTALL</source>
        <translation>사용자 지정</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALFILE</source>
        <translation>폴더 선택</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALPATH</source>
        <translation>로컬 파일</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_SELECT</source>
        <translation>선택</translation>
    </message>
    <message>
        <source>INSTALL_DESCRIPTION</source>
        <translation>Orsand 런처</translation>
    </message>
    <message>
        <source>INSTALL_FAILED_TIPS</source>
        <translation>설치에 실패했습니다. 백신 프로그램이 설치를 차단했을 수 있습니다. 잠시 비활성화한 후 다시 시도해 주세요.</translation>
    </message>
    <message>
        <source>INSTALL_ING_TITLE</source>
        <translation>설치 중...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL</source>
        <translation>설치</translation>
    </message>
    <message>
        <source>INSTALL_INSTALLING</source>
        <translation>설치 중...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL_COMPLETE</source>
        <translation>설치 완료</translation>
    </message>
    <message>
        <source>INSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>업데이트하려는 프로그램이 실행 중입니다. 프로그램을 종료한 후 다시 시도해 주세요.</translation>
    </message>
    <message>
        <source>INSTALL_LIC_AND</source>
        <translation>및</translation>
    </message>
    <message>
        <source>INSTALL_LIC_PRIVACY</source>
        <translation>개인정보 처리방침</translation>
    </message>
    <message>
        <source>INSTALL_LIC_READ</source>
        <translation>다음 내용을 읽고 동의합니다:</translation>
    </message>
    <message>
        <source>INSTALL_LIC_USER</source>
        <translation>서비스 약관</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CANCEL</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CONFIRM</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_HINT</source>
        <translation>알림</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_QUIT</source>
        <translation>설치를 종료하시겠습니까?</translation>
    </message>
    <message>
        <source>INSTALL_OPEN</source>
        <translation>열기</translation>
    </message>
    <message>
        <source>INSTALL_OPEN_LAUNCHER</source>
        <translation> 열기 </translation>
    </message>
    <message>
        <source>INSTALL_PRIVACY_CHECKBOX_TIPS</source>
        <translation>내용을 읽고 동의 여부를 확인해 주세요.</translation>
    </message>
    <message>
        <source>INSTALL_RECOVER</source>
        <translation>재설치</translation>
    </message>
    <message>
        <source>INSTALL_RUN_LAUNCHER</source>
        <translation>실행 중...</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE</source>
        <translation>업데이트</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE_COMPLETE</source>
        <translation>업데이트 완료</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADING</source>
        <translation>업데이트 중...</translation>
    </message>
    <message>
        <source>KVQ_LAUNCHER_APP_NAME</source>
        <translation>Cindrath</translation>
    </message>
    <message>
        <source>REINSTALL</source>
        <translation>재설치</translation>
    </message>
    <message>
        <source>RETRY</source>
        <translation> 다시 시도 </translation>
    </message>
    <message>
        <source>SELECT_INSTALL_PATH</source>
        <translation>설치 경로 선택</translation>
    </message>
    <message>
        <source>UNINSTALL_BYE</source>
        <translation>안녕!</translation>
    </message>
    <message>
        <source>UNINSTALL_CANCEL</source>
        <translation>나중에</translation>
    </message>
    <message>
        <source>UNINSTALL_CHKRUN_OK</source>
        <translation>제거하려는 소프트웨어가 아직 실행 중인 것으로 감지되었습니다! 제거하기 전에 프로그램을 종료해 주세요.</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_GAME</source>
        <translation>게임 리소스 삭제</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_USERDATA</source>
        <translation>사용자 데이터 삭제</translation>
    </message>
    <message>
        <source>UNINSTALL_DESCRIPTION</source>
        <translation>게임에 빠르게 접속하고 플랫폼 전용 혜택을 받으려면 유지하세요.</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_INFO</source>
        <translation>다음에 또 만나요!</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_TITLE</source>
        <translation>제거 완료</translation>
    </message>
    <message>
        <source>UNINSTALL_INFO</source>
        <translation>아직 함께 나누고 싶은 게 많았는데...</translation>
    </message>
    <message>
        <source>UNINSTALL_ING_INFO</source>
        <translation>함께한 시간에 감사드려요... </translation>
    </message>
    <message>
        <source>UNINSTALL_ING_TITLE</source>
        <translation>제거 중...</translation>
    </message>
    <message>
        <source>UNINSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>제거하려는 프로그램이 실행 중입니다. 프로그램을 종료한 후 다시 시도해 주세요.</translation>
    </message>
    <message>
        <source>UNINSTALL_TITLE</source>
        <translation>정말 %s을(를) 제거하시겠습니까?</translation>
    </message>
    <message>
        <source>UNINSTALL_UNINS</source>
        <translation>제거</translation>
    </message>
    <message>
        <source>Cindrath Launcher</source>
        <translation>Cindrath 런처</translation>
    </message>
    <message>
        <source>Cindrath Launcher Beta</source>
        <translation>Cindrath 런처 베타</translation>
    </message>
    <message>
        <source>Cindrath Launcher Dev</source>
        <translation>Cindrath 런처 개발 버전</translation>
    </message>
    <message>
        <source>Orsand Launcher</source>
        <translation>Orsand 런처</translation>
    </message>
    <message>
        <source>Orsand Launcher Beta</source>
        <translation>Orsand 런처 베타</translation>
    </message>
    <message>
        <source>Orsand Launcher Dev</source>
        <translation>Orsand 런처 개발 버전</translation>
    </message>
    <message>
        <source>Orsand Launcher CN</source>
        <translation>Orsand 런처 중국판</translation>
    </message>
</context>
</TS>
