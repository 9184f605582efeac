<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="zh_CN">
<context>
    <name>BaseCheckBox</name>
    <message>
        <source>CheckBox</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BaseMenuItem</name>
    <message>
        <source>复制</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BaseNativeWindow</name>
    <message>
        <source>Pennaro</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BaseWindow</name>
    <message>
        <source>Pennaro</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BlackHoleTextField</name>
    <message>
        <source>Search for anything</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Chapter</name>
    <message>
        <source>添加笔记本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>添加分区</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChapterList</name>
    <message>
        <source>删除分区</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CourseList</name>
    <message>
        <source>删除笔记本</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EditorContextMenu</name>
    <message>
        <source>复制Markdown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>剪切</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>复制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ListRowMenu</name>
    <message>
        <source>重命名</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoadingCheckVersion</name>
    <message>
        <source>检测更新</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在下载0%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在启动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在检测更新</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载更新</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>跳过该版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下次更新</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoadingTcpSync</name>
    <message>
        <source>0%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在同步数据</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoginCreateAccount</name>
    <message>
        <source>手机号不正确</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发送成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>验证码不正确</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码必须6-30位，且只包含大小写和数字以及!@#$%^&amp;*符号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>昵称不能为空</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>注册失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>注册失败，手机号已经被注册</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>注册失败，验证码错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>注册失败，错误号：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>创建一个账号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手机号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>秒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>验证码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>显示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>昵称</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>创建</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoginWindowLoader</name>
    <message>
        <source>请输入手机号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>登录验证失败，请检查账号或者密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>欢迎回来！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>很高兴再次见到您！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手机号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>忘记密码？验证码登录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>登录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>离线登录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hello,Friend</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>和我们一起开始旅程吧</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>注册</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoginWithSms</name>
    <message>
        <source>手机号不正确</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发送成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入手机号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入验证码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入新的密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>修改密码失败，请检查手机号或者验证码是否正确</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>修改密码，验证码登录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手机号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发送验证码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已发送</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>秒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输入验证码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>新的密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>验证码登录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>返回</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>60秒</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogoutConfirmDialog</name>
    <message>
        <source>登出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>您确定要退出登录吗？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NetDisconnectDialog</name>
    <message>
        <source>网络断开连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网络已断开连接，请确保网络能够连接网络，注意，目前只能在一个设备上登录哦。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>登出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>重新连接</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PageNotStoredNotice</name>
    <message>
        <source>这一页有 %1 字节，超过了一页能保存的 %2 字节（UTF-8），没有保存。文字仍在编辑器里，也已存为历史快照；删减到上限以内后会照常保存。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Section</name>
    <message>
        <source>搜索</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>添加页面</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SectionDiffLogsWindow</name>
    <message>
        <source>历史版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>当前打开的笔记已不是「%1」，没有恢复</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>恢复</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>当前打开的笔记已不是「%1」，没有打开快照</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>历史快照</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SectionList</name>
    <message>
        <source>删除页面</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SectionSnapPreview</name>
    <message>
        <source>历史快照</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>复制</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SectionSnapshot</name>
    <message>
        <source>历史快照</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>这个快照的笔记已不是当前打开的笔记，没有恢复</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存时间 &lt;b&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>查看</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>恢复</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingRightLanguage</name>
    <message>
        <source>语言</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>选择一种语言</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingRightMarkdownLoader</name>
    <message>
        <source>默认字体</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>字号（像素px）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中文字体</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>英文字体</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>代码字体</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正文行高</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>代码行高</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>语法高亮</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>开启中文语言高亮</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>通过机器学习技术，智能识别笔记里面的词性，比如名词、动词、形容词等。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>全角空格</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中文空格</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输入空格的时候，会输入全角空格，适合中文写作。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>英文翻译</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>有道翻译</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>双击选择英文，会弹出有道翻译Tip。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingRightMyAccount</name>
    <message>
        <source>我的账号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手机号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>注册日期</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>笔记统计</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>笔记本 </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 笔记数 </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 总字数 </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingRightShortcut</name>
    <message>
        <source>快捷键</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>功能</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>加粗</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>斜体</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>链接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>图片</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>代码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>删除线</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingRightStorage</name>
    <message>
        <source>数据保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>切换笔记时自动保存笔记</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>在未保存笔记的情况下切换笔记，只有开启此设置才会自动保存。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>失去焦点时自动保存笔记</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>当前文档失去焦点时，程序会自动帮您保存数据。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>光标静止时，自动保存间隔</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>秒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>如果您停止操作，比如编辑、移动光标，程序将自动在一定时间后自动保存笔记。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>开启快照</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打开文档时，会自动保存一份快照，可以在历史快照中还原某一个快照。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingRightTheme</name>
    <message>
        <source>外观</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1. 不但如此，就是在患难中，也是欢欢喜喜的。因为知道患难生忍耐，忍耐生老练，老练生盼望。

2. Not only so,but in the midst of trouble,and with joy.Because we know that suffering produces endurance,patience,character,sophisticated born hope。

3. 我决定永远不要有任何偏见，事实指向哪里，我就会乖乖地跟到哪里。

4. I decided to never to have any prejudice, facts point to where, where I would obediently follow.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>主题</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>明亮</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>酷黑</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>樱花粉</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>薄荷绿</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>月白蓝</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingRightUpdateLog</name>
    <message>
        <source>版本更新</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>版本号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发布时间 </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingRightWindowsSetting</name>
    <message>
        <source>MacOs 设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windows 设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>开机启动Pennaro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pennaro帮您省下几次点击，自动为您登录。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>APP启动后自动登录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pennaro启动后将会自动使用上次的账号密码进行登录。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>最小化到托盘</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>当您关闭APP时，Pennaro像个好孩子般依偎在您的任务栏中。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingShortcutRow</name>
    <message>
        <source>停止录制</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingWindow</name>
    <message>
        <source>我的账号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新日志</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>快捷键</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数据保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>外观</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>语言</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mac设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windows设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pennaro - 设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>登出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>当前版本：</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>accountapi</name>
    <message>
        <source>账号服务尚未设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请求超时，请稍后重试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器错误，请稍后重试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器回复无法识别</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网络错误，请检查网络连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请求验证码太频繁，请稍后重试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取验证码失败</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
